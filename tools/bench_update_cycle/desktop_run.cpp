#include "tools/bench_update_cycle/desktop_run.h"

#include "client/logger.h"
#include "client/shared_data.h"
#include "client/update_cycle.h"
#include "desktop/main_frame.h"
#include "desktop/host_tree_ctrl.h"
#include "resources/string_table.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Counts what a run sends its window; answers at once.
class CCountingWindow : public platform::IMessageWindow {
public:
    void SendMessage(unsigned, std::uintptr_t, std::intptr_t) override { ++count; }
    int count = 0;
};

// Runs body on a thread of its own while this thread's event loop turns;
// the time until the body has returned.
template <class Body> double WithEventLoop(Body body) {
    QEventLoop loop;
    const auto start = Clock::now();
    std::thread worker([&] {
        body();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    const auto took = Clock::now() - start;
    worker.join();
    return Millis(took);
}

// The least a window can cost a run: n synchronous hand-overs to this
// thread, each doing nothing there.
double BareHandOvers(QObject& receiver, int n) {
    return WithEventLoop([&] {
        for (int i = 0; i < n; ++i)
            QMetaObject::invokeMethod(&receiver, [] {}, Qt::BlockingQueuedConnection);
    });
}

// The run as Refresh Hosts has it: on a worker, reporting to the window.
double DesktopRun(CMainFrame& frame, CSharedData& data) {
    return WithEventLoop([&] {
        UpdateHostsProc(frame.RunReportTarget(), data);
        frame.RunReportTarget()->SendMessage(WM_RUN_FINISHED, 0, 0);
    });
}

struct Best {
    double value = 1e300;
    void Take(double v) { value = std::min(value, v); }
};

} // namespace

namespace {
// Ended by EndDesktopBench, before the program's exit: Qt's own objects are
// gone by the time a static application object would be destroyed.
QApplication* g_application = nullptr;
} // namespace

void StartDesktopBench(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_application = new QApplication(argc, argv);
}

void EndDesktopBench() {
    delete std::exchange(g_application, nullptr);
}

void BenchDesktopRuns(int port, const std::vector<int>& counts) {
    const StringTableKind previousTable = SelectedStringTable();
    SelectStringTable(StringTableKind::Desktop);
    std::printf("-- desktop: the run reporting to the main window, against the service's run "
                "plus one bare hand-over per status message\n");
    std::printf("%6s %8s %10s %12s %10s %11s %6s\n", "hosts", "messages", "service ms",
                "hand-overs ms", "floor ms", "desktop ms", "ratio");
    std::vector<double> desktopTimes, floorTimes;
    for (int count : counts) {
        CSharedData data;
        data.options.m_showWelcome = 0;
        // Created empty, so its start-up run has nothing to do.
        CMainFrame frame(data);
        frame.Create();
        frame.show();
        while (frame.Runs().IsBusy()) // the run reports to this thread: keep it turning
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        FillBenchAccount(data, port, count);
        frame.RebuildTree();
        QCoreApplication::processEvents();

        CCountingWindow counter;
        UpdateHostsProc(&counter, data);
        Best service, handOvers, desktop;
        QObject receiver;
        for (int round = 0; round < 7; ++round) {
            const auto start = Clock::now();
            UpdateHostsProc(nullptr, data);
            service.Take(Millis(Clock::now() - start));
            handOvers.Take(BareHandOvers(receiver, counter.count + 1));
            desktop.Take(DesktopRun(frame, data));
            QCoreApplication::processEvents();
        }
        const double floor = service.value + handOvers.value;
        std::printf("%6d %8d %10.2f %12.2f %10.2f %11.2f %6.2f\n", count, counter.count + 1,
                    service.value, handOvers.value, floor, desktop.value, desktop.value / floor);
        desktopTimes.push_back(desktop.value);
        floorTimes.push_back(floor);
        frame.EndRuns(std::chrono::milliseconds(1000));
    }
    if (desktopTimes.size() >= 2) {
        const size_t last = desktopTimes.size() - 1;
        // The floor's own growth beside it: what the machine makes of the
        // larger run (caches, memory) before the window does anything.
        std::printf("desktop, %d hosts against %d: %.2f times the time (its floor %.2f times)\n",
                    counts[last], counts[last - 1], desktopTimes[last] / desktopTimes[last - 1],
                    floorTimes[last] / floorTimes[last - 1]);
    }
    SelectStringTable(previousTable);
}
