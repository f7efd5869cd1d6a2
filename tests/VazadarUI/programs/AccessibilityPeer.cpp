// Stands in for an agent's desktop app on the accessibility bus: a View menu with a reload
// item, a sidebar of session rows, a composer and a send button. What the user would see
// happen is appended to the file named by the first argument, one line each.
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

QString reportPath;

void report(const QString& line) {
    QFile file(reportPath);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&file) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    reportPath = QString::fromLocal8Bit(argv[1]);
    // Extra labels in the chat area, to make the tree as large as a test wants.
    int extra = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;

    QMainWindow window;
    window.setWindowTitle("Peer");
    auto* view = window.menuBar()->addMenu("View");
    QObject::connect(view->addAction("Reload Page"), &QAction::triggered, [] { report("reload"); });

    auto* central = new QWidget;
    auto* columns = new QHBoxLayout(central);
    auto* sidebar = new QWidget;
    sidebar->setAccessibleName("sidebar");
    auto* rows = new QVBoxLayout(sidebar);
    for (const char* title : {"Fix the build", "Write the docs"}) {
        auto* row = new QPushButton(title);
        QObject::connect(row, &QPushButton::clicked, [title] { report(QString("row ") + title); });
        rows->addWidget(row);
    }
    columns->addWidget(sidebar);

    auto* chat = new QWidget;
    auto* chatColumn = new QVBoxLayout(chat);
    for (int i = 0; i < extra; ++i) {
        auto* group = new QWidget;
        chatColumn->addWidget(group);
    }
    auto* composer = new QPlainTextEdit;
    composer->setAccessibleName("Message");
    auto* send = new QPushButton("Send");
    QObject::connect(send, &QPushButton::clicked, [composer] { report("sent " + composer->toPlainText()); });
    chatColumn->addWidget(composer);
    chatColumn->addWidget(send);
    columns->addWidget(chat);

    window.setCentralWidget(central);
    window.show();
    report("ready");
    return app.exec();
}
