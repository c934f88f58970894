// The command line, read with the toolkit's parser so --help and --version look as they do in
// every other program of the desktop.

#include "platform/runtime/command_line.h"

#include "platform/qt/internal/identity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>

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

// The program's options and its one argument. The help option is the program's own: the
// toolkit's --help-all would list options of a window system the program may not have yet.
struct ProgramOptions {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Displays help on commandline options.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Displays version information.")};
    bool parsed = false;

    explicit ProgramOptions(const std::vector<std::string>& arguments) {
        parser.setApplicationDescription(
            QStringLiteral("Keeps the book reports of a class for their teacher. With no FILE, "
                           "the class file opened last opens again."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("The class file (.svl) to open."),
                                     QStringLiteral("[FILE]"));
        QStringList args;
        for (const std::string& a : arguments)
            args << QFile::decodeName(QByteArray::fromStdString(a));
        parsed = parser.parse(args);
    }

    // --help and --version print their text; the parser's own would end the process from inside,
    // and the runtime must be ended by its owner instead.
    std::optional<int> answerInformation() const {
        if (parser.isSet(help)) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        if (parser.isSet(version)) {
            std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                        qPrintable(QCoreApplication::applicationVersion()));
            return 0;
        }
        return std::nullopt;
    }
};

// A word with one dash may be one of the toolkit's own options (-platform, -style, -display).
bool mayBeAToolkitOption(const std::string& argument) {
    return argument.size() > 2 && argument[0] == '-' && argument[1] != '-';
}

}  // namespace

bool holdsToolkitOptions(const std::vector<std::string>& arguments) {
    return arguments.size() > 1 &&
           std::any_of(arguments.begin() + 1, arguments.end(), mayBeAToolkitOption);
}

std::optional<int> readCommandLine(const std::vector<std::string>& arguments) {
    qt::nameTheProgram();
    const ProgramOptions options(arguments);
    const QCommandLineParser& parser = options.parser;
    namedFile().clear();
    const QStringList files = parser.positionalArguments();
    const bool answers = !options.parsed || parser.isSet(options.help) ||
                         parser.isSet(options.version) || files.size() > 1;
    if (answers) {
        // The usage line names the program as it was started, which the toolkit takes from its
        // application object. Read before the runtime starts, one without windows stands in
        // for it; it needs no display, and the program ends after the answer.
        std::string program = arguments.empty() ? std::string("scrivelander") : arguments.front();
        int count = 1;
        char* words[] = {program.data(), nullptr};
        std::optional<QCoreApplication> standIn;
        if (!QCoreApplication::instance()) standIn.emplace(count, words);
        if (!options.parsed) return refuse(parser.errorText(), parser);
        if (const auto answered = options.answerInformation()) return answered;
        return refuse(QStringLiteral("Name one class file at most."), parser);
    }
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
