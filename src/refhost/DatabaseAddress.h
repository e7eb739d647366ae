#pragma once

#include <viVavazuruv/ReferenceHost.h>

#include <QString>
#include <QStringList>

namespace viVavazuruv::refhost {

// What a database address names, decoded and checked.
struct DatabaseAddress {
    ReferenceHost::Engine engine = ReferenceHost::Engine::SQLite;
    QString path; // SQLite file
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString schema;
    // Seconds unless named _MS: a hung server must cost the user seconds, not minutes.
    int connectTimeout = 5;
    int statementTimeoutMs = 10000;
    // Below the statement limit, so a wait for another session's lock ends as
    // one and is reported as one.
    int lockTimeoutMs = 5000;
    int keepalivesIdle = 10;
    int keepalivesInterval = 3;
    int keepalivesCount = 3;
    int tcpUserTimeoutMs = 10000;
    QStringList connectOptions;
    QString description; // without the password
};

// Parses sqlite:PATH or postgresql://USER:PASSWORD@HOST:PORT/DB[?settings];
// raises ConnectionError naming what is wrong, never the password.
DatabaseAddress parseDatabaseAddress(const QString& url);

// A driver's message with every copy of the password taken out.
QString withoutPassword(QString text, const QString& password);

} // namespace viVavazuruv::refhost
