#include <viVavazuruv/ReferenceHost.h>

#include "HostSchema.h"
#include "SqlTranslate.h"
#include "TextRules.h"

#include <viVavazuruv/AutomationError.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace viVavazuruv {

namespace {

[[noreturn]] void connectionFailed(const QString& message) {
    throw AutomationError(ErrorCode::ConnectionError, message);
}

// What a URL names, already decoded.
struct Target {
    ReferenceHost::Engine engine = ReferenceHost::Engine::SQLite;
    QString path; // SQLite file
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString schema;
    QStringList connectOptions;
    QString description; // without the password
};

bool startsWithNoCase(const QString& text, QStringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Values that end up in libpq's connection string may not carry blanks or
// quotes, or they could smuggle in settings of their own.
bool isSafeOptionValue(const QString& value) {
    static const QRegularExpression safe(u"^[A-Za-z0-9_.-]{1,64}$"_s);
    return safe.match(value).hasMatch();
}

Target parseUrl(const QString& rawUrl) {
    const QString url = rawUrl.trimmed();
    Target t;
    if (startsWithNoCase(url, u"sqlite:")) {
        t.engine = ReferenceHost::Engine::SQLite;
        t.path = url.mid(7);
        if (t.path.startsWith(u"//"_s))
            t.path = t.path.mid(2); // sqlite:///abs/path
        if (t.path.isEmpty())
            connectionFailed(u"The database address \"sqlite:\" names no database file."_s);
        t.description = u"sqlite:"_s + t.path;
        return t;
    }
    if (!startsWithNoCase(url, u"postgresql://") && !startsWithNoCase(url, u"postgres://"))
        connectionFailed(u"The database address must begin with \"sqlite:\" or \"postgresql://\"."_s);

    // QUrl's own error text quotes the address, password included: never pass it on.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        connectionFailed(u"The PostgreSQL address is not valid (expected "
                         u"postgresql://USER:PASSWORD@HOST:PORT/DATABASE)."_s);
    t.engine = ReferenceHost::Engine::PostgreSQL;
    t.host = u.host(QUrl::FullyDecoded);
    t.port = u.port(5432);
    t.user = u.userName(QUrl::FullyDecoded);
    t.password = u.password(QUrl::FullyDecoded);
    t.database = u.path(QUrl::FullyDecoded).mid(1);
    if (t.host.isEmpty())
        connectionFailed(u"The PostgreSQL address names no server."_s);
    if (t.user.isEmpty())
        connectionFailed(u"The PostgreSQL address names no user."_s);
    if (t.database.isEmpty() || t.database.contains(u'/'))
        connectionFailed(
            u"The PostgreSQL address names no database (postgresql://USER@HOST:PORT/DATABASE)."_s);

    t.connectOptions << u"connect_timeout=10"_s;
    const QUrlQuery query(u);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == u"schema"_s) {
            static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
            if (!identifier.match(value).hasMatch())
                connectionFailed(
                    u"The schema name \"%1\" is not a plain name (letters, digits, underscores)."_s.arg(
                        value));
            t.schema = value;
        } else if (name == u"connect_timeout"_s || name == u"sslmode"_s || name == u"application_name"_s) {
            if (!isSafeOptionValue(value))
                connectionFailed(u"The value of the address setting \"%1\" is not allowed."_s.arg(name));
            t.connectOptions << name + u'=' + value;
        } else {
            connectionFailed(u"The PostgreSQL address has an unknown setting \"%1\" (known: schema, "
                             u"connect_timeout, sslmode, application_name)."_s.arg(name));
        }
    }
    // Backslashes in literals must stay literal; the driver reads this when it
    // opens, so it is fixed before the first statement.
    t.connectOptions << u"options=-cstandard_conforming_strings=on"_s;

    t.description = u"postgresql://%1@%2:%3/%4"_s.arg(t.user, t.host, QString::number(t.port), t.database);
    if (!t.schema.isEmpty())
        t.description += u"?schema="_s + t.schema;
    return t;
}

// A driver's message with every copy of the password taken out.
QString withoutPassword(QString text, const QString& password) {
    if (!password.isEmpty())
        text.replace(password, u"********"_s);
    return text;
}

QString quotedName(QString name) {
    name.replace(u'"', u"\"\""_s);
    return u'"' + name + u'"';
}

enum class ValueKind { Text, Integer, Real, Numeric, Date, Boolean };

struct Column {
    QString name; // as the catalogue spells it
    ValueKind kind = ValueKind::Text;
};

struct TableLayout {
    QString name;
    QList<Column> columns;
    const Column* find(const QString& wanted) const {
        for (const Column& c : columns)
            if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

ValueKind sqliteKind(const QString& declared) {
    // SQLite's own affinity rules, plus dates kept as text.
    const QString t = declared.toUpper();
    if (t.contains(u"INT"_s))
        return ValueKind::Integer;
    if (t.contains(u"CHAR"_s) || t.contains(u"CLOB"_s) || t.contains(u"TEXT"_s) || t.isEmpty())
        return ValueKind::Text;
    if (t.contains(u"REAL"_s) || t.contains(u"FLOA"_s) || t.contains(u"DOUB"_s))
        return ValueKind::Real;
    if (t.contains(u"DATE"_s) || t.contains(u"TIME"_s))
        return ValueKind::Date;
    if (t.contains(u"BOOL"_s))
        return ValueKind::Integer;
    return ValueKind::Numeric;
}

ValueKind postgresKind(const QString& dataType) {
    if (dataType == u"smallint"_s || dataType == u"integer"_s || dataType == u"bigint"_s)
        return ValueKind::Integer;
    if (dataType == u"real"_s || dataType == u"double precision"_s)
        return ValueKind::Real;
    if (dataType == u"numeric"_s)
        return ValueKind::Numeric;
    if (dataType == u"boolean"_s)
        return ValueKind::Boolean;
    if (dataType.startsWith(u"timestamp"_s) || dataType.startsWith(u"time"_s) || dataType == u"date"_s)
        return ValueKind::Date;
    return ValueKind::Text;
}

QVariant nullOf(QMetaType::Type type) {
    return QVariant(QMetaType(type));
}

// The text the component passes, as the value the column takes. Messages
// name the table and field as the caller spelt them.
QVariant columnValue(const QString& table, const QString& field, ValueKind kind, const QString& text) {
    if (text.contains(QChar(u'\0')))
        throw AutomationError(
            ErrorCode::InvalidProcedureCall,
            u"The value for field %1 of %2 holds a NUL character, which cannot be stored."_s.arg(field,
                                                                                                 table));
    const QString trimmed = text.trimmed();
    auto mismatch = [&](const QString& what) {
        return AutomationError(
            ErrorCode::TypeMismatch,
            u"The value for field %1 of %2 must be %3, not \"%4\"."_s.arg(field, table, what, text.left(40)));
    };
    bool ok = false;
    switch (kind) {
    case ValueKind::Text:
        // The component has no NULL text: an unset string is "", never NULL.
        return text.isNull() ? QString(u""_s) : text;
    case ValueKind::Integer: {
        if (trimmed.isEmpty())
            return nullOf(QMetaType::LongLong);
        const qlonglong n = trimmed.toLongLong(&ok);
        if (!ok)
            throw mismatch(u"a whole number"_s);
        return n;
    }
    case ValueKind::Real: {
        if (trimmed.isEmpty())
            return nullOf(QMetaType::Double);
        const double v = trimmed.toDouble(&ok);
        if (!ok)
            throw mismatch(u"a number"_s);
        return v;
    }
    case ValueKind::Numeric:
        if (trimmed.isEmpty())
            return nullOf(QMetaType::QString);
        trimmed.toDouble(&ok);
        if (!ok)
            throw mismatch(u"a number"_s);
        return trimmed; // as text, so no digit is lost on the way
    case ValueKind::Date:
        return trimmed.isEmpty() ? nullOf(QMetaType::QString) : QVariant(trimmed);
    case ValueKind::Boolean: {
        if (trimmed.isEmpty())
            return nullOf(QMetaType::Bool);
        const auto flag = refhost::parseFlag(trimmed);
        if (!flag)
            throw mismatch(u"true or false"_s);
        return *flag != 0;
    }
    }
    return text;
}

std::atomic<quint64> g_connectionCounter{0};

struct Message {
    QString text;
    qint32 flags;
};

// The host's message catalogue: code -> text (%1, %2 take the arguments) and box flags.
const QHash<QString, Message>& messageCatalogue() {
    static const QHash<QString, Message> catalogue{
        {u"SA001"_s, {u"Do you want to save the changes?"_s, MsgBox::YesNo + MsgBox::Question}},
    };
    return catalogue;
}

} // namespace

struct ReferenceHost::Impl {
    QString connectionName;
    QSqlDatabase db;
    Engine engine = Engine::SQLite;
    QString description;
    std::shared_ptr<IDialogs> dialogs;
    QString dataFolder; // absolute, ends with '/'
    std::optional<qint32> officeMode;
    std::optional<qint32> officeId;
    qint32 currentPatient = 0;
    QString hostText;
    QHash<QString, TableLayout> layouts; // key: lower-case table name

    ~Impl() {
        if (connectionName.isEmpty())
            return;
        if (db.isValid())
            db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }

    bool postgres() const { return engine == Engine::PostgreSQL; }

    QSqlQuery prepare(const QString& sql, const QSqlDatabase& on) const {
        QSqlQuery q(on);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw AutomationError(ErrorCode::DatabaseError,
                                  u"The host could not prepare a statement: %1"_s.arg(q.lastError().text()));
        return q;
    }
    QSqlQuery prepare(const QString& sql) const { return prepare(sql, db); }

    static void run(QSqlQuery& q) {
        if (!q.exec())
            throw AutomationError(ErrorCode::DatabaseError,
                                  u"A host statement failed: %1"_s.arg(q.lastError().text()));
    }

    void openSqlite(const Target& t) {
        if (t.path != u":memory:"_s) {
            const QFileInfo file(t.path);
            if (!file.absoluteDir().exists())
                connectionFailed(
                    u"The folder \"%1\" for the SQLite database does not exist."_s.arg(file.absolutePath()));
            if (file.isDir())
                connectionFailed(u"\"%1\" is a folder, not an SQLite database file."_s.arg(t.path));
        }
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName);
        if (!db.isValid())
            connectionFailed(u"The SQLite driver (QSQLITE) is not available."_s);
        db.setDatabaseName(t.path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open())
            connectionFailed(
                u"Cannot open the SQLite database \"%1\": %2"_s.arg(t.path, db.lastError().text()));
        QSqlQuery q(db);
        // WAL keeps one-row saves cheap and lets readers work while a save runs.
        const bool ok = q.exec(u"PRAGMA journal_mode=WAL"_s) && q.exec(u"PRAGMA synchronous=NORMAL"_s) &&
                        q.exec(u"PRAGMA foreign_keys=ON"_s);
        if (!ok)
            connectionFailed(
                u"\"%1\" cannot be used as an SQLite database: %2"_s.arg(t.path, q.lastError().text()));
    }

    void openPostgres(const Target& t) {
        db = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        if (!db.isValid())
            connectionFailed(u"The PostgreSQL driver (QPSQL) is not available."_s);
        db.setHostName(t.host);
        db.setPort(t.port);
        db.setUserName(t.user);
        db.setPassword(t.password);
        db.setDatabaseName(t.database);
        db.setConnectOptions(t.connectOptions.join(u';'));
        const QString where = u"PostgreSQL database \"%1\" on %2:%3 as user \"%4\""_s.arg(
            t.database, t.host, QString::number(t.port), t.user);
        if (!db.open())
            connectionFailed(
                withoutPassword(u"Cannot connect to %1: %2"_s.arg(where, db.lastError().text()), t.password));
        QSqlQuery q(db);
        if (!q.exec(u"SHOW standard_conforming_strings"_s) || !q.next() || q.value(0).toString() != u"on"_s)
            connectionFailed(
                u"The %1 does not keep backslashes literal (standard_conforming_strings)."_s.arg(where));
        if (t.schema.isEmpty())
            return;
        // Created only when missing: an existing schema needs no CREATE right.
        QSqlQuery exists = prepare(u"SELECT 1 FROM pg_namespace WHERE nspname = lower(?)"_s);
        exists.addBindValue(t.schema);
        run(exists);
        const QString schema = t.schema; // checked to be a plain name by parseUrl
        if (!exists.next() && !q.exec(u"CREATE SCHEMA IF NOT EXISTS "_s + schema))
            connectionFailed(
                u"Cannot create the schema \"%1\" in the %2: %3"_s.arg(schema, where, q.lastError().text()));
        if (!q.exec(u"SET search_path TO "_s + schema))
            connectionFailed(
                u"Cannot use the schema \"%1\" in the %2: %3"_s.arg(schema, where, q.lastError().text()));
    }

    // The table's real name and columns, from the engine's catalogue.
    std::optional<TableLayout> readLayout(const QString& table) const {
        TableLayout layout;
        if (postgres()) {
            QSqlQuery t =
                prepare(u"SELECT table_name FROM information_schema.tables WHERE table_schema = "
                        u"current_schema() AND lower(table_name) = lower(?) ORDER BY table_name = ? DESC"_s);
            t.addBindValue(table);
            t.addBindValue(table);
            run(t);
            if (!t.next())
                return std::nullopt;
            layout.name = t.value(0).toString();
            QSqlQuery c =
                prepare(u"SELECT column_name, data_type FROM information_schema.columns WHERE "
                        u"table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"_s);
            c.addBindValue(layout.name);
            run(c);
            while (c.next())
                layout.columns.append({c.value(0).toString(), postgresKind(c.value(1).toString())});
        } else {
            QSqlQuery t =
                prepare(u"SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"_s);
            t.addBindValue(table);
            run(t);
            if (!t.next())
                return std::nullopt;
            layout.name = t.value(0).toString();
            QSqlQuery c = prepare(u"SELECT name, type FROM pragma_table_info(?) ORDER BY cid"_s);
            c.addBindValue(layout.name);
            run(c);
            while (c.next())
                layout.columns.append({c.value(0).toString(), sqliteKind(c.value(1).toString())});
        }
        return layout;
    }

    // Cached, since single-row saves are frequent and tables rarely change;
    // refresh drops the cached copy first (a column may have been added).
    const TableLayout& layoutOf(const QString& table, bool refresh = false) {
        const QString key = table.toLower();
        if (refresh)
            layouts.remove(key);
        if (auto it = layouts.constFind(key); it != layouts.constEnd())
            return *it;
        std::optional<TableLayout> read = readLayout(table);
        if (!read)
            throw AutomationError(ErrorCode::ItemNotFound, u"The database has no table \"%1\"."_s.arg(table));
        return *layouts.insert(key, std::move(*read));
    }

    const Column& columnOf(const QString& table, const QString& field) {
        if (const Column* c = layoutOf(table).find(field))
            return *c;
        const TableLayout& fresh = layoutOf(table, true);
        if (const Column* c = fresh.find(field))
            return *c;
        throw AutomationError(ErrorCode::ItemNotFound,
                              u"The table \"%1\" has no field \"%2\"."_s.arg(table, field));
    }

    std::optional<QString> readOption(const QSqlDatabase& on, const QString& name) const {
        QSqlQuery q =
            prepare(u"SELECT OptionValue FROM HostOptions WHERE lower(OptionName) = lower(?)"_s, on);
        q.addBindValue(name);
        run(q);
        if (!q.next() || q.isNull(0))
            return std::nullopt;
        return q.value(0).toString();
    }

    // The text value of a one-key host data table, looked up by its upper-case key.
    std::optional<QString> lookup(const QString& sql, const QString& key) const {
        QSqlQuery q = prepare(sql);
        q.addBindValue(key);
        run(q);
        if (!q.next() || q.isNull(0))
            return std::nullopt;
        return q.value(0).toString();
    }

    qint32 intOption(const QString& name, qint32 fallback) const {
        bool ok = false;
        const qint32 value = readOption(db, name).value_or(QString()).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }

    qint16 flagOption(const QString& name, qint16 fallback, const QSqlDatabase& on) const {
        const std::optional<QString> value = readOption(on, name);
        if (!value)
            return fallback;
        return refhost::parseFlag(*value).value_or(fallback);
    }
};

namespace {
QString listCodeKey(const QString& code) {
    return code.trimmed().toUpper();
}
} // namespace

ReferenceHost::ReferenceHost(const QString& url, std::shared_ptr<IDialogs> dialogs, const QString& dataFolder)
    : d(std::make_unique<Impl>()) {
    d->dialogs = std::move(dialogs);
    QString folder = dataFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/viVavazuruv"_s;
    d->dataFolder = QDir::cleanPath(QDir(folder).absolutePath()) + u'/';

    const Target target = parseUrl(url);
    d->engine = target.engine;
    d->description = target.description;
    d->connectionName = u"vv_refhost_%1"_s.arg(g_connectionCounter.fetch_add(1));
    if (target.engine == Engine::SQLite)
        d->openSqlite(target);
    else
        d->openPostgres(target);
    refhost::createHostSchema(d->db, d->postgres());
}

std::shared_ptr<ReferenceHost> ReferenceHost::Open(const QString& url, std::shared_ptr<IDialogs> dialogs,
                                                   const QString& dataFolder) {
    return std::make_shared<ReferenceHost>(url, std::move(dialogs), dataFolder);
}

ReferenceHost::~ReferenceHost() = default;

// ---- IHostServices -------------------------------------------------------------

QSqlDatabase ReferenceHost::GetConnection() {
    return d->db;
}

QString ReferenceHost::TranslateSql(QString Statement, qint16, qint16) {
    return refhost::translateStatement(Statement);
}

QString ReferenceHost::SqlValue(QString Text, bool EmptyAsNull, qint16, qint16) {
    return refhost::sqlLiteral(Text, EmptyAsNull);
}

qint32 ReferenceHost::GetOfficeMode() {
    return d->officeMode ? *d->officeMode : d->intOption(u"OfficeMode"_s, 0);
}

qint32 ReferenceHost::GetOfficeID() {
    return d->officeId ? *d->officeId : d->intOption(u"OfficeID"_s, 1);
}

bool ReferenceHost::SaveRecord(qint16, const QString& Table, const QString& KeyField, qint32& Key,
                               const QStringList& FieldNames, const QStringList& Values, bool) {
    if (FieldNames.size() != Values.size())
        throw AutomationError(ErrorCode::InvalidProcedureCall,
                              u"SaveRecord on %1 got %2 field names but %3 values."_s.arg(
                                  Table, QString::number(FieldNames.size()), QString::number(Values.size())));
    const Column key = d->columnOf(Table, KeyField);
    const Column* officeColumn = d->layoutOf(Table).find(u"OfficeID"_s);
    const std::optional<Column> office = officeColumn ? std::optional<Column>(*officeColumn) : std::nullopt;
    const QString table = d->layoutOf(Table).name;

    QStringList names;
    QVariantList values;
    for (qsizetype i = 0; i < FieldNames.size(); ++i) {
        const Column column = d->columnOf(Table, FieldNames.at(i));
        if (office && column.name == office->name)
            continue; // the host decides the office
        if (column.name == key.name)
            throw AutomationError(ErrorCode::InvalidProcedureCall,
                                  u"The key field %1 of %2 cannot be written through SaveRecord."_s.arg(
                                      FieldNames.at(i), Table));
        if (names.contains(column.name))
            throw AutomationError(ErrorCode::InvalidProcedureCall,
                                  u"The field %1 of %2 is named twice."_s.arg(FieldNames.at(i), Table));
        names << column.name;
        values << columnValue(Table, FieldNames.at(i), column.kind, Values.at(i));
    }

    if (Key == 0) {
        if (office) {
            names << office->name;
            values << QVariant(GetOfficeID());
        }
        QStringList quoted;
        for (const QString& n : std::as_const(names))
            quoted << quotedName(n);
        QString sql = u"INSERT INTO "_s + quotedName(table);
        sql += names.isEmpty() ? u" DEFAULT VALUES"_s
                               : u" ("_s + quoted.join(u", "_s) + u") VALUES ("_s +
                                     QStringList(names.size(), u"?"_s).join(u", "_s) + u')';
        if (d->postgres())
            sql += u" RETURNING "_s + quotedName(key.name);
        QSqlQuery q = d->prepare(sql);
        for (const QVariant& v : std::as_const(values))
            q.addBindValue(v);
        Impl::run(q);
        const QVariant newKey = d->postgres() ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
        bool ok = false;
        const qlonglong k = newKey.toLongLong(&ok);
        if (!ok || k <= 0 || k > std::numeric_limits<qint32>::max())
            throw AutomationError(
                ErrorCode::DatabaseError,
                u"The new row of %1 got no usable key in %2 (the key must be generated)."_s.arg(table,
                                                                                                key.name));
        Key = qint32(k);
        return true;
    }

    const bool officeClause = office && GetOfficeMode() == 7;
    QString where = u" WHERE "_s + quotedName(key.name) + u" = ?"_s;
    if (officeClause)
        where += u" AND "_s + quotedName(office->name) + u" = ?"_s;
    QSqlQuery q = [&] {
        if (names.isEmpty()) // nothing to write: tell whether the row is there
            return d->prepare(u"SELECT COUNT(*) FROM "_s + quotedName(table) + where);
        QStringList sets;
        for (const QString& n : std::as_const(names))
            sets << quotedName(n) + u" = ?"_s;
        return d->prepare(u"UPDATE "_s + quotedName(table) + u" SET "_s + sets.join(u", "_s) + where);
    }();
    for (const QVariant& v : std::as_const(values))
        q.addBindValue(v);
    q.addBindValue(Key);
    if (officeClause)
        q.addBindValue(GetOfficeID());
    Impl::run(q);
    if (names.isEmpty())
        return q.next() && q.value(0).toInt() == 1;
    return q.numRowsAffected() == 1;
}

qint16 ReferenceHost::AskMessage(const QString& Code, const QString& Arg1, const QString& Arg2) {
    if (!d->dialogs)
        throw AutomationError(
            ErrorCode::HostError,
            u"Message %1 cannot be shown: the host was opened without a dialogs object."_s.arg(Code));
    const auto it = messageCatalogue().constFind(Code.trimmed().toUpper());
    if (it == messageCatalogue().constEnd()) {
        d->dialogs->MessageBox(Code, MsgBox::OkOnly, QString());
        return qint16(MsgBox::AnswerOk);
    }
    QString text = it->text;
    text.replace(u"%1"_s, Arg1).replace(u"%2"_s, Arg2);
    return qint16(d->dialogs->MessageBox(text, it->flags, QString()));
}

QString ReferenceHost::GetField(const QString& Text, const QString& Separator, qint16 Index, qint16) {
    return refhost::fieldAt(Text, Separator, Index);
}

void ReferenceHost::SplitText(const QString& Text, const QString& Separator, QStringList& Pieces,
                              qint16& Count) {
    Pieces = refhost::splitPieces(Text, Separator);
    Count = qint16(Pieces.size());
}

void ReferenceHost::ReplaceVariable(QString& Text, const QString& Find, const QString& Replacement,
                                    qint16 Count, qint32 Start, qint16) {
    Text = refhost::replaceFrom(Text, Find, Replacement, Count, Start);
}

QString ReferenceHost::CaptionText(const QString& Title) {
    return Title.trimmed();
}

QString ReferenceHost::KeyPrefix() {
    return d->readOption(d->db, u"KeyPrefix"_s).value_or(QString());
}

QString ReferenceHost::CodeListKey(const QString& ListReference) {
    const QString key = refhost::normalizedListKey(ListReference);
    return d->lookup(u"SELECT UsrDefCod FROM CodeListKey WHERE upper(ListReference) = ?"_s, key)
        .value_or(key);
}

void ReferenceHost::PipeVariableList(const QString& VariableText, QString& ListCode) {
    const QString name = refhost::pipeVariableName(VariableText).toUpper();
    ListCode = name.isEmpty()
                   ? QString()
                   : d->lookup(u"SELECT ListCode FROM PipeVariableList WHERE upper(VariableName) = ?"_s, name)
                         .value_or(QString());
}

void ReferenceHost::ListJoinWords(const QString& ListCode, QString& Between, QString& BeforeLast,
                                  QString& AfterLast, QString& CodeJoin) {
    Between = u", "_s;
    BeforeLast = u" and "_s;
    AfterLast = QString();
    CodeJoin = u" "_s;
    QSqlQuery q =
        d->prepare(u"SELECT JoinBetween, JoinBeforeLast, JoinAfterLast, CodeJoin FROM ListJoinWords "
                   u"WHERE upper(ListCode) = ?"_s);
    q.addBindValue(listCodeKey(ListCode));
    Impl::run(q);
    if (!q.next())
        return;
    // A NULL word keeps its default; "" is a real (empty) word.
    QString* words[] = {&Between, &BeforeLast, &AfterLast, &CodeJoin};
    for (int i = 0; i < 4; ++i)
        if (!q.isNull(i))
            *words[i] = q.value(i).toString();
}

bool ReferenceHost::InsertEachItem(const QString& ListCode) {
    const auto value =
        d->lookup(u"SELECT EachItem FROM InsertEachItem WHERE upper(ListCode) = ?"_s, listCodeKey(ListCode));
    return value && value->toInt() != 0;
}

bool ReferenceHost::LetterColumnsOff() {
    return d->flagOption(u"LetterColumnsOff"_s, 0, d->db) != 0;
}

bool ReferenceHost::CanModifyLists() {
    return d->flagOption(u"CanModifyLists"_s, -1, d->db) != 0;
}

QString ReferenceHost::GetHostPath() {
    const QDir root(d->dataFolder);
    for (const QString& sub : {u"Stp"_s, u"WP"_s})
        if (!root.mkpath(sub))
            throw AutomationError(ErrorCode::HostError,
                                  u"The host cannot create the folder \"%1\"."_s.arg(root.filePath(sub)));
    return d->dataFolder;
}

QString ReferenceHost::LayoutFileName(const QString& ListCode, const QString& Extra) {
    return refhost::layoutFileNameFor(ListCode, Extra);
}

void ReferenceHost::ReadOptionFlag(const QString& Key, qint16 Default, QSqlDatabase* Connection, qint16,
                                   qint16& Flag) {
    const bool useGiven = Connection && Connection->isValid() && Connection->isOpen();
    Flag = d->flagOption(Key, Default, useGiven ? *Connection : d->db);
}

void ReferenceHost::SetCurrentPatientID(qint32 Id) {
    d->currentPatient = Id;
}

qint32 ReferenceHost::GetCurrentPatientID() {
    return d->currentPatient;
}

QString ReferenceHost::PatientLookup(qint32 Id, QString& LastName, QString& FirstName, QString& ChartNumber,
                                     QString& ProviderText) {
    LastName.clear();
    FirstName.clear();
    ChartNumber.clear();
    ProviderText.clear();
    if (Id == 0)
        return {};
    const bool officeClause = GetOfficeMode() == 7;
    QSqlQuery q = d->prepare(u"SELECT pLASNAM, pFIRNAM, pChaNum, pPROIND FROM paTable WHERE pID = ?"_s +
                             (officeClause ? u" AND OfficeID = ?"_s : QString()));
    q.addBindValue(Id);
    if (officeClause)
        q.addBindValue(GetOfficeID());
    Impl::run(q);
    if (!q.next())
        return {};
    LastName = q.value(0).toString().trimmed();
    FirstName = q.value(1).toString().trimmed();
    ChartNumber = q.value(2).toString();
    ProviderText = q.isNull(3) ? QString() : QString::number(q.value(3).toLongLong());
    if (LastName.isEmpty() || FirstName.isEmpty())
        return LastName + FirstName;
    return LastName + u", "_s + FirstName;
}

qint32 ReferenceHost::GetDefaultProvider() {
    return d->intOption(u"DefaultProvider"_s, 0);
}

void ReferenceHost::IsValidFeeType(qint16 FeeType, bool& Valid) {
    QSqlQuery q =
        d->prepare(u"SELECT COUNT(*), SUM(CASE WHEN FeeType = ? THEN 1 ELSE 0 END) FROM FeeTypes"_s);
    q.addBindValue(FeeType);
    Impl::run(q);
    q.next();
    Valid = q.value(0).toLongLong() == 0 ? FeeType > 0 : q.value(1).toLongLong() > 0;
}

void ReferenceHost::ResetHostText(const QString& Text) {
    setHostText(Text);
}

void ReferenceHost::NotifyHost(qint16 Mode) {
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (Mode != 1)
        return;
    // The timer bounds the wait; any other event ends it sooner. Sleeping in
    // the dispatcher keeps an outer waiting loop from spinning a core.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---- The host application's side ----------------------------------------------

ReferenceHost::Engine ReferenceHost::engine() const {
    return d->engine;
}

QString ReferenceHost::describe() const {
    return d->description;
}

QString ReferenceHost::redactUrl(const QString& url) {
    try {
        return parseUrl(url).description;
    } catch (const AutomationError&) {
        return u"(an invalid database address)"_s;
    }
}

qint32 ReferenceHost::schemaVersion() const {
    return refhost::storedSchemaVersion(d->db);
}

void ReferenceHost::setOfficeMode(qint32 mode) {
    d->officeMode = mode;
}

void ReferenceHost::setOfficeID(qint32 officeId) {
    d->officeId = officeId;
}

std::shared_ptr<IDialogs> ReferenceHost::dialogs() const {
    return d->dialogs;
}

void ReferenceHost::setDialogs(std::shared_ptr<IDialogs> dialogs) {
    d->dialogs = std::move(dialogs);
}

QString ReferenceHost::hostText() const {
    return d->hostText;
}

void ReferenceHost::setHostText(const QString& text) {
    d->hostText = text;
}

QString ReferenceHost::option(const QString& name, const QString& defaultValue) const {
    return d->readOption(d->db, name).value_or(defaultValue);
}

void ReferenceHost::setOption(const QString& name, const QString& value) {
    // Names match without regard to case, so a differently spelt old row goes
    // first. No transaction of its own: a caller's transaction may be open.
    QSqlQuery del =
        d->prepare(u"DELETE FROM HostOptions WHERE lower(OptionName) = lower(?) AND OptionName <> ?"_s);
    del.addBindValue(name);
    del.addBindValue(name);
    Impl::run(del);
    QSqlQuery ins =
        d->prepare(u"INSERT INTO HostOptions (OptionName, OptionValue) VALUES (?, ?) "
                   u"ON CONFLICT (OptionName) DO UPDATE SET OptionValue = excluded.OptionValue"_s);
    ins.addBindValue(name);
    ins.addBindValue(value);
    Impl::run(ins);
}

void ReferenceHost::removeOption(const QString& name) {
    QSqlQuery del = d->prepare(u"DELETE FROM HostOptions WHERE lower(OptionName) = lower(?)"_s);
    del.addBindValue(name);
    Impl::run(del);
}

namespace {
// One row per key in a host data table; both engines know ON CONFLICT.
void upsert(QSqlQuery q, const QVariantList& values) {
    // An unset QString is a real "" word here; NULL would mean "use the default".
    for (const QVariant& v : values)
        q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QString(u""_s))
                                                                                 : v);
    if (!q.exec())
        throw AutomationError(ErrorCode::DatabaseError,
                              u"Storing host data failed: %1"_s.arg(q.lastError().text()));
}
} // namespace

void ReferenceHost::setCodeListKey(const QString& listReference, const QString& listCode) {
    upsert(d->prepare(u"INSERT INTO CodeListKey (ListReference, UsrDefCod) VALUES (?, ?) "
                      u"ON CONFLICT (ListReference) DO UPDATE SET UsrDefCod = excluded.UsrDefCod"_s),
           {refhost::normalizedListKey(listReference), listCode});
}

void ReferenceHost::setListJoinWords(const QString& listCode, const QString& between,
                                     const QString& beforeLast, const QString& afterLast,
                                     const QString& codeJoin) {
    upsert(d->prepare(
               u"INSERT INTO ListJoinWords (ListCode, JoinBetween, JoinBeforeLast, JoinAfterLast, CodeJoin) "
               u"VALUES (?, ?, ?, ?, ?) ON CONFLICT (ListCode) DO UPDATE SET JoinBetween = "
               u"excluded.JoinBetween, JoinBeforeLast = excluded.JoinBeforeLast, JoinAfterLast = "
               u"excluded.JoinAfterLast, CodeJoin = excluded.CodeJoin"_s),
           {listCodeKey(listCode), between, beforeLast, afterLast, codeJoin});
}

void ReferenceHost::setInsertEachItem(const QString& listCode, bool eachItem) {
    upsert(d->prepare(u"INSERT INTO InsertEachItem (ListCode, EachItem) VALUES (?, ?) "
                      u"ON CONFLICT (ListCode) DO UPDATE SET EachItem = excluded.EachItem"_s),
           {listCodeKey(listCode), eachItem ? -1 : 0});
}

void ReferenceHost::setPipeVariable(const QString& variableName, const QString& listCode) {
    QString name = variableName.trimmed();
    if (name.startsWith(u'|'))
        name = name.mid(1);
    upsert(d->prepare(u"INSERT INTO PipeVariableList (VariableName, ListCode) VALUES (?, ?) "
                      u"ON CONFLICT (VariableName) DO UPDATE SET ListCode = excluded.ListCode"_s),
           {name.toUpper(), listCode});
}

void ReferenceHost::setFeeType(qint16 feeType, const QString& description) {
    upsert(d->prepare(u"INSERT INTO FeeTypes (FeeType, Description) VALUES (?, ?) "
                      u"ON CONFLICT (FeeType) DO UPDATE SET Description = excluded.Description"_s),
           {feeType, description});
}

} // namespace viVavazuruv
