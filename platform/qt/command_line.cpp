// The command line, read with the toolkit's parser so --help and --version look as they do in
// every other program of the desktop.

#include "platform/runtime/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace rt {
namespace {

std::string& namedFile() {
    static std::string file;
    return file;
}

int refuse(const QString& why, const QCommandLineParser& parser) {
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(why), qPrintable(parser.helpText()));
    return 1;
}

}  // namespace

// The parser's own --help and --version end the process from inside; the runtime must be ended
// by its owner instead, so they are printed here and the code handed back.
std::optional<int> readCommandLine(const std::vector<std::string>& arguments) {
    QStringList args;
    for (const std::string& a : arguments) args << QFile::decodeName(QByteArray::fromStdString(a));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps the book reports of a class for their teacher. With no FILE, "
                       "the class file opened last opens again."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The class file (.svl) to open."),
                                 QStringLiteral("[FILE]"));
    namedFile().clear();
    if (!parser.parse(args)) return refuse(parser.errorText(), parser);
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return refuse(QStringLiteral("Name one class file at most."), parser);
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    // Made absolute here, so the file remembered for the next start is found from anywhere.
    const QString absolute = QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
    namedFile() = absolute.toUtf8().toStdString();
    return std::nullopt;
}

std::string commandLineFile() {
    return namedFile();
}

}  // namespace rt
