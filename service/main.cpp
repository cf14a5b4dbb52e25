// Tessarysvc: the background service. Reads no command line of its own.
#include "client/logger.h"
#include "platform/service_manager.h"
#include "resources/string_table.h"
#include "service/service_main.h"

#include <string>

int main() {
    SelectStringTable(StringTableKind::Service);

    const platform::SERVICE_TABLE_ENTRYA table[] = {{kServiceName, ServiceMain},
                                                    {nullptr, nullptr}};
    if (!platform::StartServiceCtrlDispatcherA(table))
        CLogger::LogProgramEvent("[Service] StartServiceCtrlDispatcher error = " +
                                 std::to_string(platform::GetLastError()) + "\n");
    return 0;
}
