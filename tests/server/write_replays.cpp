// Writes a few short real games as replay files into a folder: the verifier's warm-up game
// and the seed corpus of the replay reader's fuzz target were made with it.
//   write_replays FOLDER
#include "RecordedGame.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {
void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QuietPlatformNotices();
    if (argc != 2) qFatal("usage: write_replays FOLDER");
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    using End = RecordedGameOptions::End;
    RecordedGameOptions touch;
    touch.seed = 14;
    touch.path = {{20, 20}};
    touch.endAtMs = 20'000;
    write(folder.filePath("lost-by-touch.morvane-replay"), RecordGame(touch));
    RecordedGameOptions god;
    god.seed = 3;
    god.godModeOnAtMs = 500;
    god.godModeOffAtMs = 6500;
    god.path = {{100, 100}, {120, 110}, {140, 130}, {200, 200}};
    god.end = End::Leave;
    god.endAtMs = 7000;
    write(folder.filePath("god-mode-then-left.morvane-replay"), RecordGame(god));
    RecordedGameOptions closed;
    closed.seed = 2;
    closed.path = {{50, 60}, {40, 50}, {30, 30}, {20, 20}};
    closed.stepMs = 300;
    closed.end = End::Close;
    closed.endAtMs = 3000;
    write(folder.filePath("closed.morvane-replay"), RecordGame(closed));
    return 0;
}
