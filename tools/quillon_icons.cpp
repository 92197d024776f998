// quillon_icons <picture.svg> <folder> <size>...: draws the picture at each size into
// <folder>/<size>x<size>/apps/<picture>.png, the layout of the hicolor icon theme: the program's icon for
// the theme, and the pictures the program shows, so that it reads no SVG while it starts.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: quillon_icons <picture.svg> <folder> <size>...\n";
        return EXIT_FAILURE;
    }
    for (const QString& sizeText : args.mid(2)) {
        bool number = false;
        const int size = sizeText.toInt(&number);
        if (!number || size <= 0) {
            QTextStream(stderr) << "quillon_icons: " << sizeText << " is not a size\n";
            return EXIT_FAILURE;
        }
        QImageReader reader(args[0]);
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString folder = args[1] + QStringLiteral("/%1x%1/apps").arg(size);
        const QString name = QFileInfo(args[0]).completeBaseName();
        if (image.isNull() || !QDir().mkpath(folder) ||
            !image.save(folder + QStringLiteral("/%1.png").arg(name))) {
            QTextStream(stderr) << "quillon_icons: cannot draw " << args[0] << " at " << size << ": "
                                << reader.errorString() << "\n";
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
