// What a database address names: decoded, checked, and described without its password.
#include "DatabaseAddress.h"

#include <viVavazuruv/AutomationError.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace viVavazuruv::refhost {

namespace {

[[noreturn]] void connectionFailed(const QString& message) {
    throw AutomationError(ErrorCode::ConnectionError, message);
}

struct NumberSetting {
    QStringView name;
    int DatabaseAddress::*field;
    int least;
    int most;
};

constexpr NumberSetting kNumberSettings[] = {
    {u"connect_timeout", &DatabaseAddress::connectTimeout, 1, 3600},
    {u"statement_timeout", &DatabaseAddress::statementTimeoutMs, 0, 86400000},
    {u"lock_timeout", &DatabaseAddress::lockTimeoutMs, 0, 86400000},
    {u"keepalives_idle", &DatabaseAddress::keepalivesIdle, 1, 3600},
    {u"keepalives_interval", &DatabaseAddress::keepalivesInterval, 1, 3600},
    {u"keepalives_count", &DatabaseAddress::keepalivesCount, 1, 100},
    {u"tcp_user_timeout", &DatabaseAddress::tcpUserTimeoutMs, 0, 86400000},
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

} // namespace

DatabaseAddress parseDatabaseAddress(const QString& rawUrl) {
    const QString url = rawUrl.trimmed();
    DatabaseAddress t;
    if (startsWithNoCase(url, u"sqlite:")) {
        t.engine = ReferenceHost::Engine::SQLite;
        t.path = url.mid(7);
        if (t.path.startsWith(u"//"_s))
            t.path = t.path.mid(2); // sqlite:///abs/path
        if (t.path.isEmpty())
            connectionFailed(QCoreApplication::translate(
                "HostConnection", "The database address \"sqlite:\" names no database file."));
        t.description = u"sqlite:"_s + t.path;
        return t;
    }
    if (!startsWithNoCase(url, u"postgresql://") && !startsWithNoCase(url, u"postgres://"))
        connectionFailed(QCoreApplication::translate(
            "HostConnection", "The database address must begin with \"sqlite:\" or \"postgresql://\"."));

    // QUrl's own error text quotes the address, password included: never pass it on.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        connectionFailed(QCoreApplication::translate("HostConnection",
                                                     "The PostgreSQL address is not valid (expected "
                                                     "postgresql://USER:PASSWORD@HOST:PORT/DATABASE)."));
    t.engine = ReferenceHost::Engine::PostgreSQL;
    t.host = u.host(QUrl::FullyDecoded);
    t.port = u.port(5432);
    t.user = u.userName(QUrl::FullyDecoded);
    t.password = u.password(QUrl::FullyDecoded);
    t.database = u.path(QUrl::FullyDecoded).mid(1);
    if (t.host.isEmpty())
        connectionFailed(
            QCoreApplication::translate("HostConnection", "The PostgreSQL address names no server."));
    if (t.user.isEmpty())
        connectionFailed(
            QCoreApplication::translate("HostConnection", "The PostgreSQL address names no user."));
    if (t.database.isEmpty() || t.database.contains(u'/'))
        connectionFailed(QCoreApplication::translate(
            "HostConnection",
            "The PostgreSQL address names no database (postgresql://USER@HOST:PORT/DATABASE)."));

    const QUrlQuery query(u);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        const QString& setting = name; // clang 14 cannot capture a structured binding
        const auto number = std::find_if(std::begin(kNumberSettings), std::end(kNumberSettings),
                                         [&](const NumberSetting& s) { return s.name == setting; });
        if (number != std::end(kNumberSettings)) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < number->least || n > number->most || !value.at(0).isDigit())
                connectionFailed(
                    QCoreApplication::translate(
                        "HostConnection", "The address setting \"%1\" takes a whole number from %2 to %3.")
                        .arg(name, QString::number(number->least), QString::number(number->most)));
            t.*number->field = n;
        } else if (name == u"schema"_s) {
            static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
            if (!identifier.match(value).hasMatch())
                connectionFailed(
                    QCoreApplication::translate(
                        "HostConnection",
                        "The schema name \"%1\" is not a plain name (letters, digits, underscores).")
                        .arg(value));
            t.schema = value;
        } else if (name == u"sslmode"_s || name == u"application_name"_s) {
            if (!isSafeOptionValue(value))
                connectionFailed(
                    QCoreApplication::translate("HostConnection",
                                                "The value of the address setting \"%1\" is not allowed.")
                        .arg(name));
            t.connectOptions << name + u'=' + value;
        } else {
            connectionFailed(
                QCoreApplication::translate(
                    "HostConnection",
                    "The PostgreSQL address has an unknown setting \"%1\" (known: schema, "
                    "sslmode, application_name, connect_timeout, statement_timeout, lock_timeout, "
                    "keepalives_idle, keepalives_interval, keepalives_count, tcp_user_timeout).")
                    .arg(name));
        }
    }
    t.connectOptions << u"connect_timeout=%1"_s.arg(t.connectTimeout) << u"keepalives=1"_s
                     << u"keepalives_idle=%1"_s.arg(t.keepalivesIdle)
                     << u"keepalives_interval=%1"_s.arg(t.keepalivesInterval)
                     << u"keepalives_count=%1"_s.arg(t.keepalivesCount)
                     << u"tcp_user_timeout=%1"_s.arg(t.tcpUserTimeoutMs);
    // Settings of the session itself, sent with every connect, so a connection
    // made again has them too: literal backslashes, the statement and lock
    // limits, and the schema, which must never fall back to another practice's tables.
    QString session = u"-cstandard_conforming_strings=on -cstatement_timeout=%1 -clock_timeout=%2"_s
                          .arg(t.statementTimeoutMs)
                          .arg(t.lockTimeoutMs);
    if (!t.schema.isEmpty())
        session += u" -csearch_path="_s + t.schema; // checked to be a plain name above
    t.connectOptions << u"options='"_s + session + u'\'';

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

} // namespace viVavazuruv::refhost
