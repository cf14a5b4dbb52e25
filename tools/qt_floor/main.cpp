// qt-floor: a main window holding a tree with one item and a tray icon, and
// nothing else; what the toolkit alone costs to start and to keep idle.
// Its window title is "Qt floor".
#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTreeWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Qt floor");
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderHidden(true);
    new QTreeWidgetItem(tree, QStringList{"floor.example"});
    window.setCentralWidget(tree);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();
    window.show();
    return app.exec();
}
