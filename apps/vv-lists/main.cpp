// vv-lists: an office administrator's tool for the user-defined lists:
// export them to a file, import a file into an office, check them for
// entries that would not work. See usage() or vv-lists --help.
#include "ListCheck.h"
#include "ListExport.h"
#include "ListImport.h"

#include <viVavazuruv/AutomationError.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace viVavazuruv;
using namespace viVavazuruv::lists;

namespace {

constexpr int kRefused = 1; // check errors, a refused import
constexpr int kFailed = 2;  // usage, files, the database

const QString kUsage = uR"(Usage: vv-lists COMMAND URL [ARGUMENTS] [OPTIONS]

The user-defined lists of an office: export them, import a file, check them.
URL is sqlite:PATH or postgresql://USER:PASSWORD@HOST:PORT/DB[?schema=NAME];
export and check refuse a PATH that does not exist, import makes it.

vv-lists export URL [CODE...] [--office N] [--format csv|json] [--output FILE] [--quiet]
    Writes the lists CODE... (every list when none is named) as stored: every
    column of %1, ordered by list code then key, in UTF-8.
    --format csv   comma-separated values with a header row (the default);
                   fields holding a comma, quote, CR or LF are quoted
    --format json  an array with one object a row
    --output FILE  write to FILE (replaced only once the export is complete)
                   instead of standard output

vv-lists import URL FILE [--office N] [--replace CODE] [--dry-run] [--quiet]
    Adds the rows of a CSV file ("-" for standard input) with a header row
    naming %1's columns; %2 and %3 are required. Keys
    are new and %4 is the office imported into, whatever the file says.
    Every row is checked first and a file with any fault is refused whole,
    naming its line; the import is one transaction.
    --replace CODE delete list CODE's rows in the office, then add the file's
                   rows of that list; the file's other rows are passed over
    --dry-run      check the file and tell what would be done; write nothing

vv-lists check URL [CODE...] [--office N] [--quiet]
    Reports what in the lists CODE... (every list when none is named) would
    not work, one finding a line: list code, key, error or warning, reason.
    Errors: a variable opening a list without rows, nested lists that lead
    back to themselves or go more than four levels deep, a description ending
    with a bar. Warnings: a list marked *M without variables, variables no
    list fills in a list not marked *M, a group code used twice in a list.

Options of every command:
    --office N     work in office N only (office mode 7), as a workstation of
                   that office does; without it, as the database's options say
    --quiet        no progress or summary on standard error
    -h, --help     this text
    -v, --version  the program's name and version

Exit status: 0 done; 1 check found errors, or the import was refused;
2 wrong arguments, a file that cannot be read or written, a database error.
)"_s.arg(usrdef::kTable, usrdef::kCode, usrdef::kDescription, usrdef::kOffice);

struct Command {
    QString name;
    QStringList options; // besides --help, and --format for export
    int fixedArguments;  // URL, and FILE for import
    bool moreArguments;  // CODE...
};

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

int fail(int status, const QString& message) {
    // One line, whatever the driver's message spans.
    err() << "vv-lists: " << message.simplified() << Qt::endl;
    return status;
}

// The SQLite file a sqlite: address names, when it does not exist: the host
// would make it, and a mistyped path would leave an empty database behind.
std::optional<QString> missingFile(const QString& url) {
    QString path = url.trimmed();
    if (!path.startsWith(u"sqlite:"_s, Qt::CaseInsensitive))
        return std::nullopt;
    path = path.mid(7);
    if (path.startsWith(u"//"_s))
        path = path.mid(2);
    if (path.isEmpty() || path == u":memory:"_s || QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

std::optional<qint32> officeOption(const QCommandLineParser& parser) {
    if (!parser.isSet(u"office"_s))
        return std::nullopt;
    bool ok = false;
    const int office = parser.value(u"office"_s).toInt(&ok);
    if (!ok || office < 1)
        throw std::invalid_argument("--office needs a number above 0");
    return office;
}

Progress progressTo(bool quiet, const QString& done) {
    if (quiet)
        return {};
    return [done](qint64 rows) {
        err() << "vv-lists: " << rows << " rows " << done << Qt::endl;
    };
}

int exportCommand(const QCommandLineParser& parser, const QStringList& args) {
    const QString format = parser.value(u"format"_s);
    if (format != u"csv"_s && format != u"json"_s)
        return fail(kFailed, u"--format is csv or json, not \"%1\""_s.arg(format));
    ReferenceHost host(args.first());
    useOffice(host, officeOption(parser));

    const bool toFile = parser.isSet(u"output"_s);
    QSaveFile file(parser.value(u"output"_s));
    QFile standardOutput;
    if (toFile ? !file.open(QIODevice::WriteOnly) : !standardOutput.open(stdout, QIODevice::WriteOnly))
        return fail(kFailed,
                    u"cannot write %1: %2"_s.arg(toFile ? file.fileName() : u"standard output"_s,
                                                 toFile ? file.errorString() : standardOutput.errorString()));
    QIODevice& out = toFile ? static_cast<QIODevice&>(file) : standardOutput;
    const bool quiet = parser.isSet(u"quiet"_s);
    const qint64 rows =
        exportLists(host, args.mid(1), format == u"json"_s ? FileFormat::Json : FileFormat::Csv, out,
                    progressTo(quiet, u"exported"_s));
    if (toFile && !file.commit())
        return fail(kFailed, u"cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
    if (!quiet)
        err() << "vv-lists: " << rows << " rows exported from office " << host.GetOfficeID()
              << (toFile ? u" to "_s + file.fileName() : QString()) << Qt::endl;
    return 0;
}

int importCommand(const QCommandLineParser& parser, const QStringList& args) {
    const QString path = args.at(1);
    QFile file(path);
    const bool opened =
        path == u"-"_s ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        return fail(kFailed, u"cannot read %1: %2"_s.arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();

    ReferenceHost host(args.first());
    useOffice(host, officeOption(parser));
    ImportOptions options;
    if (parser.isSet(u"replace"_s))
        options.replace = parser.value(u"replace"_s);
    options.dryRun = parser.isSet(u"dry-run"_s);
    const bool quiet = parser.isSet(u"quiet"_s);
    ImportSummary summary;
    try {
        summary = importLists(host, bytes, options, progressTo(quiet, u"added"_s));
    } catch (const FileFault& fault) {
        return fail(kRefused, u"%1 refused, nothing imported: %2"_s.arg(path, fault.text()));
    }

    const qint32 office = host.GetOfficeID();
    QString done = options.replace
                       ? u"list %1 in office %2: %3 rows deleted, %4 added"_s.arg(*options.replace)
                             .arg(office)
                             .arg(summary.deleted)
                             .arg(summary.added)
                       : u"%1 rows to office %2"_s.arg(summary.added).arg(office);
    if (summary.passedOver > 0)
        done += u"; %1 rows of other lists passed over"_s.arg(summary.passedOver);
    if (options.dryRun)
        QTextStream(stdout) << "The file holds " << summary.rowsInFile
                            << " rows, all fit to import. An import "
                            << "would " << (options.replace ? "replace " : "add ") << done
                            << ". Nothing was written.\n";
    else if (!quiet)
        err() << "vv-lists: " << (options.replace ? "replaced " : "added ") << done << Qt::endl;
    return 0;
}

int checkCommand(const QCommandLineParser& parser, const QStringList& args) {
    ReferenceHost host(args.first());
    useOffice(host, officeOption(parser));
    const QList<Finding> findings = checkLists(host, args.mid(1));
    QTextStream out(stdout);
    qsizetype errors = 0;
    for (const Finding& f : findings) {
        out << f.line() << '\n';
        errors += f.severity == Finding::Severity::Error;
    }
    out.flush();
    if (!parser.isSet(u"quiet"_s))
        err() << "vv-lists: errors: " << errors << ", warnings: " << findings.size() - errors << " (office "
              << host.GetOfficeID() << ")" << Qt::endl;
    return errors > 0 ? kRefused : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the SQL drivers load only once this exists
    QCoreApplication::setApplicationName(u"vv-lists"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VIVAVAZURUV_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    const QString name = arguments.value(1);
    if (name == u"-h"_s || name == u"--help"_s || name == u"help"_s) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    const auto printVersion = [] {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return 0;
    };
    if (name == u"-v"_s || name == u"--version"_s)
        return printVersion();

    const QList<Command> commands{
        {u"export"_s, {u"office"_s, u"output"_s, u"quiet"_s}, 1, true},
        {u"import"_s, {u"office"_s, u"replace"_s, u"dry-run"_s, u"quiet"_s}, 2, false},
        {u"check"_s, {u"office"_s, u"quiet"_s}, 1, true},
    };
    const auto command =
        std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
    if (command == commands.end())
        return fail(kFailed,
                    (name.isEmpty() ? u"no command given"_s : u"unknown command \"%1\""_s.arg(name)) +
                        u"; vv-lists --help lists export, import and check"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    for (const QString& option : command->options) {
        const bool takesValue = option != u"quiet"_s && option != u"dry-run"_s;
        parser.addOption(takesValue ? QCommandLineOption(option, QString(), option.toUpper())
                                    : QCommandLineOption(option, QString()));
    }
    if (command->name == u"export"_s)
        parser.addOption(QCommandLineOption(u"format"_s, QString(), u"FORMAT"_s, u"csv"_s));
    QStringList rest = arguments;
    rest.removeAt(1);
    if (!parser.parse(rest))
        return fail(kFailed, parser.errorText().chopped(parser.errorText().endsWith(u'.') ? 1 : 0) +
                                 u"; vv-lists --help tells the options"_s);
    if (parser.isSet(u"help"_s)) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (parser.isSet(u"version"_s))
        return printVersion();
    const QStringList args = parser.positionalArguments();
    if (args.size() < command->fixedArguments ||
        (!command->moreArguments && args.size() > command->fixedArguments))
        return fail(kFailed, command->name == u"import"_s
                                 ? u"import takes a database address and a file"_s
                                 : u"%1 takes a database address, then list codes if "
                                   u"any"_s.arg(command->name));
    if (const auto path = missingFile(args.first()); path && command->name != u"import"_s)
        return fail(kFailed, u"there is no database file %1"_s.arg(*path));

    try {
        if (command->name == u"export"_s)
            return exportCommand(parser, args);
        if (command->name == u"import"_s)
            return importCommand(parser, args);
        return checkCommand(parser, args);
    } catch (const AutomationError& e) {
        return fail(kFailed, e.message());
    } catch (const std::invalid_argument& e) {
        return fail(kFailed, QString::fromUtf8(e.what()));
    }
}
