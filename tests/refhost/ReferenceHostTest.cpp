// The reference host over a real database, on SQLite and PostgreSQL.
#include "RefhostSupport.h"

#include <refhost/DatabaseAddress.h>
#include <refhost/HostSchema.h>
#include <refhost/PgLink.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace viVavazuruv;
using viVavazuruv::test::Engine;
using viVavazuruv::test::expectError;
using viVavazuruv::test::HostTest;

namespace {

// ---- SqlValue and SaveRecord with hostile text (NUL and lone surrogates: HostDataTest) ------------

VV_HOST_SUITE(RefhostSqlInjection);

TEST_P(RefhostSqlInjection, LiteralsLoadExactlyTheirList) {
    EXPECT_EQ(host().SqlValue(QString(), true, 1, 0) + host().SqlValue(QString(), false, 1, 0), u"NULL''"_s);
    // Texts that have broken quoting somewhere, and must come back unchanged.
    const QStringList texts({u"O'Brien"_s, u"\\'"_s, u"a\\'; DROP TABLE UsrDefTable; --"_s, u"x' OR '1'='1"_s,
                             u"Delete * from UsrDefTable; --'\"\\"_s, u"$$; DROP TABLE UsrDefTable; $$"_s,
                             u"line\nbreak\ttab\r %_*?[]"_s,
                             u"名前 Ελληνικά עברית 🦷 Zoë\u00A0\u200B"_s,
                             QString(254, u'\'')}); // with the quote added: the longest description kept
    // Codes as the component stores them (upper case); descriptions are bound and come back as they were.
    for (const QString& text : texts)
        for (const QString& description : {text, text + u'\''})
            addEntry(text.toUpper(), description);
    for (const QString& text : texts)
        EXPECT_EQ(load(text.toUpper()) + load(text.toUpper(), u"usrdefDes"_s),
                  QStringList({text.toUpper(), text.toUpper(), text, text + u'\''}))
            << text.left(30).toStdString();
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), 2 * texts.size());
}

// ---- List codes ------------------------------------------------------------------------

VV_HOST_SUITE(RefhostListCode);

TEST_P(RefhostListCode, AnySpellingFindsExactlyTheRowsTheComponentTakes) {
    for (const QString& code :
         {u"DOCS"_s, u"docs"_s, u"DOCS2"_s, u"DOC_"_s, u"STRASSE"_s, u"ÄRZTE"_s, u"名前"_s})
        addEntry(code, {});
    EXPECT_EQ(load(u"Docs"_s), QStringList({u"DOCS"_s, u"docs"_s}));
    EXPECT_EQ(load(u"doc_"_s) + load(u"DOC%"_s), QStringList({u"DOC_"_s}));
    EXPECT_EQ(load(u"straße"_s) + load(u"ärzte"_s) + load(u"名前"_s),
              QStringList({u"STRASSE"_s, u"ÄRZTE"_s, u"名前"_s}));
    EXPECT_TRUE(load(u"ｄｏｃｓ"_s).isEmpty()); // full-width letters are other letters to the component

    // Stored so, "ärzte" would be missed by a request for "ÄRZTE", where the component finds it.
    for (const QString& code : {u"ärzte"_s, u"straße"_s, u"Zoë"_s})
        expectError([&] { addEntry(code, {}); }, ErrorCode::InvalidProcedureCall, code);
}

TEST_P(RefhostListCode, ALargeTableIsSearchedThroughTheIndex) {
    m_db->exec(postgres()
                   ? u"INSERT INTO UsrDefTable (UsrDefCod, OfficeID) SELECT 'L' || (i % 1000), 1 "
                     u"FROM generate_series(1, 100000) AS s(i)"_s
                   : u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                     u"INSERT INTO UsrDefTable (UsrDefCod, OfficeID) SELECT 'L' || (i % 1000), 1 FROM n"_s);
    m_db->exec(u"ANALYZE"_s);
    for (const QString& code : {u"l7"_s, u"straße"_s}) {
        QSqlQuery q(host().GetConnection());
        ASSERT_TRUE(q.exec((postgres() ? u"EXPLAIN "_s : u"EXPLAIN QUERY PLAN "_s) + loadStatement(code) +
                           u" and (OfficeID=1)"_s));
        QString plan;
        while (q.next())
            plan += q.value(postgres() ? 0 : 3).toString() + u'\n';
        const QString search = postgres() ? u"Index Cond: ((lower("_s : u"SEARCH UsrDefTable USING INDEX"_s;
        EXPECT_TRUE(plan.contains(search) && plan.contains(u"UsrDefTable_Cod_Office"_s, Qt::CaseInsensitive))
            << plan.toStdString();
    }
    EXPECT_EQ(load(u"l7"_s).size(), 100);
}

TEST_P(RefhostListCode, AVersionOneDatabaseKeepsEveryRowKeyAndObjectANewerOneIsRefused) {
    m_db->exec(u"DROP TABLE UsrDefTable"_s);
    m_db->exec(u"DROP TABLE HostSchemaVersion"_s);
    refhost::createHostSchema(m_db->db(), postgres(), 1);
    for (const QString& statement :
         {u"ALTER TABLE UsrDefTable ADD COLUMN usrdefNote text"_s,
          u"CREATE INDEX UsrDefTable_Des ON UsrDefTable (usrdefDes)"_s,
          u"CREATE VIEW UsrDefView AS SELECT * FROM UsrDefTable"_s,
          u"INSERT INTO UsrDefTable (UsrDefCod, usrdefNote, OfficeID) VALUES ('Docs', 'kept', 2), "
          u"('DOCS', NULL, 1), ('docs', NULL, 1), ('GONE', NULL, 1)"_s,
          u"DELETE FROM UsrDefTable WHERE UsrDefCod = 'GONE'"_s})
        m_db->exec(statement);

    auto migrated = anotherHost();
    EXPECT_EQ(migrated->schemaVersion(), refhost::kHostSchemaVersion);
    EXPECT_EQ(load(u"docs"_s), QStringList({u"DOCS"_s, u"Docs"_s, u"docs"_s}));
    EXPECT_EQ(scalar(u"SELECT usrdefInd * OfficeID FROM UsrDefTable WHERE usrdefNote = 'kept'"_s), 2);
    EXPECT_EQ(addEntry(u"NEW"_s, {}, migrated.get()), 5); // the deleted row's key is not handed out again
    // The index is still there, and the view still sees the four rows.
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefView"_s) +
                  scalar(postgres() ? u"SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'usrdeftable_des'"_s
                                    : u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'UsrDefTable_Des'"_s),
              5);

    m_db->exec(u"UPDATE HostSchemaVersion SET Version = 99"_s); // a newer host's database is left alone
    expectError([&] { anotherHost(); }, ErrorCode::ConnectionError, u"99"_s);
}

// ---- SaveRecord ---------------------------------------------------------------------

VV_HOST_SUITE(RefhostSaveRecord);

TEST_P(RefhostSaveRecord, InsertReturnsTheNewKeyAndSetsTheOfficeAndUpdateWritesOneRow) {
    host().setOfficeID(4);
    host().setOfficeMode(7); // the office is set whatever the mode
    qint32 other = 0, id = 0;
    ASSERT_TRUE(save(other, {u"pLASNAM"_s}, {u"Other"_s}));
    // Names match without regard to case; OfficeID from the caller is not taken.
    ASSERT_TRUE(save(id, {u"PLASNAM"_s, u"officeid"_s}, {u"Roe"_s, u"9"_s}, u"PATABLE"_s, u"PID"_s));
    EXPECT_TRUE(other > 0 && id > other);
    EXPECT_EQ(value(u"SELECT pLASNAM FROM paTable WHERE pID = %1"_s.arg(id)).toString(), u"Roe"_s);
    EXPECT_EQ(scalar(u"SELECT SUM(OfficeID) FROM paTable"_s), 8);
    EXPECT_EQ(scalar(u"SELECT OfficeID FROM UsrDefTable WHERE usrdefInd = %1"_s.arg(addEntry(u"A"_s, {}))),
              4);

    host().setOfficeMode(0);
    EXPECT_TRUE(save(id, {u"pLASNAM"_s, u"pPROIND"_s, u"pIntAppAmt"_s, u"pIntAppDat"_s},
                     {u"Nguyen"_s, u" 12 "_s, u"125.5"_s, u"2024-03-04 09:30:00"_s}));
    const QString row = u" FROM paTable WHERE pID = %1"_s.arg(id);
    EXPECT_EQ(value(u"SELECT pPROIND + pIntAppAmt"_s + row).toDouble(), 137.5);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable WHERE pLASNAM = 'Other'"_s), 1);
    // "" in a numeric column is NULL, in a text column it stays "".
    EXPECT_TRUE(save(id, {u"pPROIND"_s, u"pFIRNAM"_s}, {QString(), QString()}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*)"_s + row + u" AND pPROIND IS NULL AND pFIRNAM = ''"_s), 1);

    // With nothing to write, true only where the row is there.
    qint32 missing = id + other + 1000;
    EXPECT_TRUE(!save(missing, {u"pLASNAM"_s}, {u"Ghost"_s}) && save(id, {}, {}) && !save(missing, {}, {}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable"_s), 2);
    // A column added after the first save is found.
    m_db->exec(u"ALTER TABLE paTable ADD COLUMN pNote text"_s);
    EXPECT_TRUE(save(id, {u"pNote"_s}, {u"later"_s}));
}

TEST_P(RefhostSaveRecord, ARunOfSavesIsKeptWholeOrNotAtAllAndLeavesACallersTransactionAlone) {
    for (const bool write : {false, true}) {
        ASSERT_TRUE(host().BeginSaveRecords());
        EXPECT_FALSE(host().BeginSaveRecords()); // no run within a run
        addEntry(write ? u"KEPT"_s : u"DROPPED"_s, {});
        host().EndSaveRecords(write);
    }
    QSqlDatabase connection = host().GetConnection();
    ASSERT_TRUE(connection.transaction());
    EXPECT_FALSE(host().BeginSaveRecords());
    addEntry(u"CALLER"_s, {});
    host().EndSaveRecords(true); // not the host's to commit
    connection.rollback();
    EXPECT_EQ(value(u"SELECT COUNT(*) || ' ' || MIN(UsrDefCod) FROM UsrDefTable"_s).toString(), u"1 KEPT"_s);
}

// On PostgreSQL a run's updates go to the server together, as one
// statement: the run still reads its own writes, in the order made, and a
// row that fails fails the whole run, reported where the run ends.
TEST_P(RefhostSaveRecord, ARunReadsItsUpdatesInOrderAndOneFailingRowFailsTheRun) {
    if (!postgres())
        GTEST_SKIP() << "SQLite writes each row at once";
    const qint32 a = addEntry(u"RUN"_s, u"a"_s), b = addEntry(u"RUN"_s, u"b"_s);
    const auto both = [&] {
        return value(u"SELECT string_agg(usrdefDes, ' ' ORDER BY usrdefInd) FROM UsrDefTable"_s).toString();
    };
    ASSERT_TRUE(host().BeginSaveRecords());
    EXPECT_TRUE(describe(a, u"one"_s) && describe(b, u"two"_s) && describe(a, u"three"_s));
    EXPECT_EQ(both(), u"three two"_s);
    EXPECT_GT(addEntry(u"RUN"_s, u"c"_s), b);
    EXPECT_TRUE(describe(b, u"four"_s));
    host().EndSaveRecords(true);
    EXPECT_EQ(both(), u"three four c"_s);

    m_db->exec(u"ALTER TABLE UsrDefTable ADD CONSTRAINT no_bad CHECK (usrdefDes <> 'bad')"_s);
    ASSERT_TRUE(host().BeginSaveRecords());
    EXPECT_TRUE(describe(a, u"lost"_s) && describe(b, u"bad"_s));
    expectError([&] { host().EndSaveRecords(true); }, ErrorCode::DatabaseError, u"no_bad"_s);
    ASSERT_TRUE(host().BeginSaveRecords()); // the run is over
    EXPECT_TRUE(describe(a, u"dropped"_s));
    host().EndSaveRecords(false);
    EXPECT_EQ(both(), u"three four c"_s);
}

TEST_P(RefhostSaveRecord, NamesAreCheckedAgainstTheRealTable) {
    using Row = std::tuple<QString, QString, QStringList, QStringList, std::int32_t, QString>;
    const QString pa = u"paTable"_s, id = u"pID"_s, name = u"pLASNAM"_s, a = u"a"_s;
    const Row rows[] = {
        {pa, id, {name, u"pNoSuch"_s}, {a, a}, ErrorCode::ItemNotFound, u"pNoSuch"_s},
        {pa, id, {u"pLASNAM = 'x'; DROP TABLE paTable; --"_s}, {a}, ErrorCode::ItemNotFound, u"DROP TABLE"_s},
        {u"UsrDefTable; --"_s, u"usrdefInd"_s, {name}, {a}, ErrorCode::ItemNotFound, u"UsrDefTable; --"_s},
        {pa, u"pKey"_s, {name}, {a}, ErrorCode::ItemNotFound, u"pKey"_s},
        {pa, id, {u"pPROIND"_s}, {u"twelve"_s}, ErrorCode::TypeMismatch, u"pPROIND"_s},
        {pa, id, {id}, {u"5"_s}, ErrorCode::InvalidProcedureCall, id},
        {pa, id, {name, u"PLASNAM"_s}, {a, a}, ErrorCode::InvalidProcedureCall, u"PLASNAM"_s},
        {pa, id, {name}, {}, ErrorCode::InvalidProcedureCall, pa},
    };
    qint32 key = 0;
    for (const Row& r : rows) // clang 14 cannot capture a structured binding
        expectError([&] { save(key, std::get<2>(r), std::get<3>(r), std::get<0>(r), std::get<1>(r)); },
                    std::get<4>(r), std::get<5>(r));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable"_s), 0);
}

// ---- Offices -------------------------------------------------------------------------

VV_HOST_SUITE(RefhostOffice);

// Office 1 (this host) and office 2 (another workstation) in mode 7, each with three ALERT rows.
TEST_P(RefhostOffice, StatementsAndSaveRecordNeverReachAnotherOffice) {
    host().setOfficeMode(7);
    auto elsewhere = anotherHost();
    elsewhere->setOfficeMode(7);
    elsewhere->setOfficeID(2);
    QList<qint32> mine, theirs;
    for (int i = 0; i < 3; ++i) {
        mine << addEntry(u"ALERT"_s, u"mine"_s);
        theirs << addEntry(u"ALERT"_s, u"theirs"_s, elsewhere.get());
    }
    const QString office = u" and (OfficeID=1)"_s;
    EXPECT_EQ(load(u"ALERT"_s, u"usrdefDes"_s, office), QStringList(3, u"mine"_s));
    for (qint32 key : std::as_const(theirs))
        EXPECT_TRUE(
            run(u"Delete * from UsrDefTable where UsrDefInd=%1"_s.arg(key) + office) == 0 &&
            run(u"Update UsrDefTable set usrdefDes='taken' where [UsrDefInd]=%1"_s.arg(key) + office) == 0 &&
            !describe(key, u"taken"_s) && !saveEntry(key, {}, {}));
    EXPECT_TRUE(describe(mine[0], u"edited"_s));
    EXPECT_EQ(run(u"Delete * from UsrDefTable where UsrDefCod = 'ALERT'"_s + office), 3);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable WHERE usrdefDes = 'theirs' AND OfficeID = 2"_s), 3);

    qint32 theirPatient = 0;
    ASSERT_TRUE(elsewhere->SaveRecord(1, u"paTable"_s, u"pID"_s, theirPatient, {u"pLASNAM"_s, u"pFIRNAM"_s},
                                      {u"Far"_s, u"Away"_s}, true));
    QString last = u"stale"_s, first, chart, provider;
    EXPECT_EQ(host().PatientLookup(theirPatient, last, first, chart, provider) + last, QString());
    // Outside mode 7 the key alone decides.
    host().setOfficeMode(0);
    EXPECT_EQ(host().PatientLookup(theirPatient, last, first, chart, provider), u"Far, Away"_s);
    EXPECT_TRUE(describe(theirs[0], u"shared"_s));
    EXPECT_EQ(scalar(u"SELECT OfficeID FROM UsrDefTable WHERE usrdefDes = 'shared'"_s), 2);
}

// ---- Host data, options and services ----------------------------------------------------

VV_HOST_SUITE(RefhostHost);

TEST_P(RefhostHost, OptionsFlagsHostTablesPatientsMessagesFilesAndEvents) {
    EXPECT_TRUE(host().GetOfficeMode() + host().GetOfficeID() == 1 && !host().LetterColumnsOff() &&
                host().CanModifyLists());
    // OfficeID replaces the row spelt otherwise.
    for (const auto& [name, setting] :
         {std::pair{u"officeid"_s, u"3"_s}, std::pair{u"OfficeID"_s, u"6"_s},
          std::pair{u"POPUP_HELP_FLAG"_s, u"False"_s}, std::pair{u"LetterColumnsOff"_s, u"-1"_s},
          std::pair{u"CanModifyLists"_s, u"0"_s}, std::pair{u"DefaultProvider"_s, u"12"_s},
          std::pair{u"KeyPrefix"_s, u"~'"_s}})
        host().setOption(name, setting);
    host().setOfficeID(5); // this workstation only
    EXPECT_EQ(std::pair(host().GetOfficeID(), anotherHost()->GetOfficeID()), std::pair(5, 6));

    qint16 flag = 99;
    QSqlDatabase connection = host().GetConnection();
    host().ReadOptionFlag(u"popup_help_flag"_s, -1, &connection, 0, flag);
    EXPECT_TRUE(flag == 0 && host().LetterColumnsOff() && !host().CanModifyLists() &&
                host().GetDefaultProvider() == 12);
    const QString prefix = host().KeyPrefix();
    host().removeOption(u"keyprefix"_s);
    EXPECT_EQ(prefix + u'|' + host().KeyPrefix(), u"~'|"_s);

    QString between, beforeLast, afterLast, codeJoin;
    m_db->exec(u"INSERT INTO ListJoinWords (ListCode, JoinBetween) VALUES ('TEETH', '+')"_s);
    // NULL words keep the defaults; a list reference finds its list's words.
    host().ListJoinWords(u"|teeth"_s, between, beforeLast, afterLast, codeJoin);
    EXPECT_EQ(QStringList({between, beforeLast, afterLast, codeJoin}),
              QStringList({u"+"_s, u" and"_s, QString(), u" "_s}));

    bool zero = true, three = false, threeAfterwards = true;
    host().IsValidFeeType(0, zero);
    host().IsValidFeeType(3, three); // an empty table accepts every fee type above 0
    host().setFeeType(2, u"PPO"_s);
    host().IsValidFeeType(3, threeAfterwards);
    EXPECT_TRUE(!zero && three && !threeAfterwards);

    qint32 obrien = 0, single = 0;
    ASSERT_TRUE(save(obrien, {u"pLASNAM"_s, u"pFIRNAM"_s, u"pChaNum"_s, u"pPROIND"_s},
                     {u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}));
    ASSERT_TRUE(save(single, {u"pLASNAM"_s}, {u"Müller 名"_s}));
    QString last, first, chart, provider;
    // Braces: the lookup fills the fields before they are read.
    EXPECT_EQ(QStringList(
                  {host().PatientLookup(obrien, last, first, chart, provider), last, first, chart, provider}),
              QStringList({u"O'Brien, Thomas"_s, u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}));
    EXPECT_EQ(host().PatientLookup(single, last, first, chart, provider), u"Müller 名"_s);

    m_dialogs->expectMessage(MsgBox::AnswerNo, u"save"_s);
    m_dialogs->expectMessage(MsgBox::AnswerCancel);
    EXPECT_EQ(host().AskMessage(u" sa001"_s, QString(), QString()), MsgBox::AnswerNo);
    EXPECT_EQ(host().AskMessage(u"ZZ'999"_s, u"a"_s, u"b"_s), MsgBox::AnswerOk); // unknown: shown as itself
    EXPECT_EQ(m_dialogs->asked().first().flags, MsgBox::YesNo + MsgBox::Question);
    host().setDialogs(nullptr);
    expectError([&] { host().AskMessage(u"SA001"_s, QString(), QString()); }, ErrorCode::HostError,
                u"SA001"_s);

    const QString path = host().GetHostPath();
    EXPECT_EQ(QDir(path).canonicalPath(), QDir(m_folder.path()).canonicalPath());
    EXPECT_TRUE(path.endsWith(u'/') && QDir(path + u"WP"_s).exists());
    ASSERT_TRUE(QFile(path + u"Stp/"_s + host().LayoutFileName(u"../../etc/passwd"_s, QString()))
                    .open(QIODevice::WriteOnly));
    EXPECT_EQ(QDir(path + u"Stp"_s).entryList(QDir::Files).size(), 1);

    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    for (int i = 0; i < 40 && !fired; ++i)
        host().NotifyHost(1); // waits for events, up to 50 ms each
    EXPECT_TRUE(fired);
}

// ---- A lost connection, a silent server, a removed file ------------------------------

class RefhostReconnect : public HostTest {
protected:
    // Ends the host's connection as a server restart does, or closes it as a
    // careless caller may. Behind a pooler the server connection is ended
    // from the server itself (the pooler's own may be the very one), and only
    // while the host's transaction holds it: between transactions it serves
    // whichever client comes, another test's too.
    void lose(bool terminate) {
        if (!terminate)
            return host().GetConnection().close();
        const QString direct = qEnvironmentVariable("VIVAVAZURUV_TEST_PG_SERVER_URL");
        if (!direct.isEmpty() && !refhost::pg::transactionOpen(host().GetConnection()))
            return;
        const QString sql =
            u"SELECT pg_terminate_backend(%1, 5000)"_s.arg(scalar(u"SELECT pg_backend_pid()"_s));
        if (direct.isEmpty())
            return m_db->exec(sql);
        ReferenceHost server(direct);
        QSqlQuery q(server.GetConnection());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
};

TEST_P(RefhostReconnect, IsMadeAgainOnTheSameSchemaForTheHostAndTheComponent) {
    for (const bool terminate : {false, postgres()}) { // SQLite has no server to end: closed twice
        lose(terminate);
        addEntry(u"HOST"_s, {});
        lose(terminate);
        EXPECT_TRUE(
            QSqlQuery(host().GetConnection()).exec(u"INSERT INTO UsrDefTable (UsrDefCod) VALUES ('LENT')"_s));
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s, true), 4); // pinned to the test's schema
}

VV_ON_BOTH_ENGINES(RefhostReconnect);

class RefhostPostgres : public RefhostReconnect {};

TEST_P(RefhostPostgres, ATransactionIsNeverContinuedAndAFailedReconnectSaysWhy) {
    QSqlDatabase connection = host().GetConnection();
    ASSERT_TRUE(connection.transaction());
    addEntry(u"HALF"_s, {});
    lose(true);
    qint32 key = 0;
    EXPECT_THROW(saveEntry(key, {u"UsrDefCod"_s}, {u"REST"_s}), AutomationError);
    connection.rollback();
    addEntry(u"AFTER"_s, {});
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), 1);

    // A connection that cannot be made again says why. Behind a pooler the
    // host's own connection outlives the server's, and nothing is made again.
    host().GetConnection().setPassword(u"wrong"_s);
    lose(true);
    if (qEnvironmentVariableIsEmpty("VIVAVAZURUV_TEST_PG_POOLED"))
        expectError([&] { host().option(u"x"_s); }, ErrorCode::ConnectionError,
                    u"password authentication failed"_s);
    else
        EXPECT_NO_THROW(host().option(u"x"_s));
}

TEST_P(RefhostPostgres, ALockedRowOrASilentServerCostsSecondsWithAClearError) {
    auto impatient = std::make_unique<ReferenceHost>(m_db->url() + u"&statement_timeout=300"_s);
    ASSERT_TRUE(m_db->db().transaction());
    m_db->exec(u"LOCK TABLE UsrDefTable"_s);
    QElapsedTimer timer;
    timer.start();
    expectError([&] { addEntry(u"A"_s, u"mine"_s, impatient.get()); }, ErrorCode::DatabaseError,
                u"timeout"_s);
    EXPECT_LT(timer.elapsed(), 3000);
    m_db->db().rollback();

    // A server that cannot cancel (stopped, frozen) is left by the host itself.
    QSqlQuery q(impatient->GetConnection());
    ASSERT_TRUE(q.exec(u"SET statement_timeout = 0"_s));
    timer.restart();
    EXPECT_FALSE(q.exec(u"SELECT pg_sleep(8)"_s));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_NO_THROW(impatient->option(u"x"_s));
}

INSTANTIATE_TEST_SUITE_P(Engines, RefhostPostgres, ::testing::Values(Engine::PostgreSQL),
                         [](const auto& info) { return test::engineName(info.param); });

TEST(RefhostSqliteFile, ARemovedOrReplacedFileIsNeverWrittenOrMadeAgain) {
    for (const bool closed : {false, true})
        for (const bool replaced : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath(u"office.db"_s);
            ReferenceHost host(u"sqlite:"_s + path);
            if (closed)
                host.GetConnection().close();
            for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s})
                QFile::remove(path + suffix);
            if (replaced)
                ReferenceHost(u"sqlite:"_s + path);
            expectError([&] { host.setOption(u"x"_s, u"y"_s); }, ErrorCode::ConnectionError, path);
            expectError([&] { host.GetConnection(); }, ErrorCode::ConnectionError, path);
            EXPECT_EQ(QFile::exists(path), replaced);
        }
}

// ---- Connecting --------------------------------------------------------------------

const QString kSecret = u"S3cr3t-Pa55-Qz"_s;

// The error opening url raises, checked to be a ConnectionError that leaves no connection behind.
AutomationError openError(const QString& url) {
    const QStringList before = QSqlDatabase::connectionNames();
    try {
        ReferenceHost host(url);
    } catch (const AutomationError& e) {
        EXPECT_EQ(QSqlDatabase::connectionNames(), before) << "connection left behind";
        EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
        EXPECT_FALSE(e.message().contains(kSecret)) << e.message().toStdString();
        return e;
    }
    ADD_FAILURE() << "no error for " << ReferenceHost::redactUrl(url).toStdString();
    return AutomationError(0, {});
}

TEST(RefhostConnect, BadAddressesAndFilesGiveOneClearErrorWithoutThePassword) {
    const QString server = u"postgresql://u:"_s + kSecret + u"@h:5432/db"_s;
    for (const QString& url :
         {u"mysql://u:S3cr3t-Pa55-Qz@h/db"_s, u"sqlite:"_s, u"postgresql://u:S3cr3t-Pa55-Qz@h:99999/db"_s,
          server + u"?schema=a;drop"_s, server + u"?evil=1"_s, server + u"?statement_timeout=1e3"_s,
          server + u"?keepalives_idle=x"_s, server + u"?sslmode=disable%20password=x"_s,
          u"host=h password=S3cr3t-Pa55-Qz hots=x"_s, u"host=h password='S3cr3t-Pa55-Qz"_s,
          u"host=h password=S3cr3t-Pa55-Qz schema=a-b"_s, u"host password=S3cr3t-Pa55-Qz"_s,
          u"postgresql://postgres:S3cr3t-Pa55-Qz@127.0.0.1:1/vvtest?connect_timeout=5"_s})
        EXPECT_FALSE(openError(url).message().isEmpty()) << url.toStdString();

    QTemporaryDir dir;
    const QString file = dir.filePath(u"new office.db"_s);
    ReferenceHost host(u"sqlite:"_s + file);
    QSqlQuery q(u"PRAGMA journal_mode"_s, host.GetConnection());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString() + u' ' + host.describe(), u"wal sqlite:"_s + file);
    const QString missing = dir.filePath(u"no/such/folder"_s);
    EXPECT_TRUE(openError(u"sqlite:"_s + missing + u"/x.db"_s).message().contains(missing));
    QFile junk(dir.filePath(u"junk.db"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(4096, 'j')) == 4096 && junk.flush());
    EXPECT_TRUE(openError(u"sqlite:"_s + junk.fileName()).message().contains(junk.fileName()));
}

// What libpq reads of an address, as keyword=value lines in libpq's order.
QStringList parameters(const QString& address) {
    QStringList lines;
    for (const auto& [keyword, value] : refhost::parseDatabaseAddress(address).parameters)
        lines << QString::fromUtf8(keyword + '=' + value);
    return lines;
}

TEST(RefhostConnect, AddressesAreLibpqsOwnWithTheHostsSettingsTakenOut) {
    // A host list, a service, TLS files: libpq's own, passed through as written.
    const auto list = refhost::parseDatabaseAddress(
        u"postgresql://clerk@db1:5433,db2/practice?target_session_attrs=read-write&sslmode=verify-full&"
        u"sslrootcert=/etc/office/ca.pem&schema=office2&lock_timeout=1500"_s);
    EXPECT_EQ(std::tuple(list.schema, list.lockTimeoutMs, list.statementTimeoutMs, list.passwordInAddress),
              std::tuple(u"office2"_s, 1500, 10000, false));
    const QStringList libpq = parameters(u"postgresql://clerk@db1:5433,db2/practice?target_session_attrs="
                                         u"read-write&sslrootcert=/etc/ca.pem&schema=o"_s);
    for (const QString& line : {u"user=clerk"_s, u"host=db1,db2"_s, u"port=5433,"_s, u"dbname=practice"_s,
                                u"target_session_attrs=read-write"_s, u"sslrootcert=/etc/ca.pem"_s,
                                u"connect_timeout=5"_s, u"tcp_user_timeout=10000"_s})
        EXPECT_TRUE(libpq.contains(line))
            << line.toStdString() << " not in " << libpq.join(u' ').toStdString();
    EXPECT_FALSE(libpq.join(u' ').contains(u"schema"_s));
    EXPECT_EQ(list.description,
              u"postgresql://clerk@db1:5433,db2/"
              u"practice?sslmode=verify-full&target_session_attrs=read-write&schema=office2"_s);

    // Keyword/value strings, quoted values included; the host's keywords are taken out.
    const auto words = refhost::parseDatabaseAddress(
        u"host=/var/run/postgresql dbname='front desk' application_name=a\\b schema=office statement_timeout=0"_s);
    EXPECT_EQ(std::pair(words.schema, words.statementTimeoutMs), std::pair(u"office"_s, 0));
    EXPECT_TRUE(
        parameters(u"dbname='front desk' application_name=it\\'s"_s).contains(u"application_name=it's"_s));
    EXPECT_TRUE(words.description.contains(u"?host=%2Fvar%2Frun%2Fpostgresql"_s) &&
                words.description.contains(u"/front%20desk"_s))
        << words.description.toStdString();

    // A service file keeps its own limits; the environment's connect_timeout stands too.
    EXPECT_FALSE(parameters(u"service=office"_s).join(u' ').contains(u"connect_timeout"_s));
    qputenv("PGCONNECT_TIMEOUT", "30");
    EXPECT_FALSE(parameters(u"postgresql://h/db"_s).join(u' ').contains(u"connect_timeout"_s));
    qunsetenv("PGCONNECT_TIMEOUT");
    EXPECT_TRUE(parameters(u"postgresql://h/db?connect_timeout=9"_s).contains(u"connect_timeout=9"_s));

    // Nothing at all: libpq's PG* variables name the server, and the description shows them.
    qputenv("PGHOST", "records.office");
    qputenv("PGDATABASE", "practice");
    EXPECT_TRUE(refhost::parseDatabaseAddress(u"postgresql://"_s).description.contains(u"records.office"_s));
    qunsetenv("PGHOST");
    qunsetenv("PGDATABASE");

    // A secret in the address is told, and never described.
    for (const QString& secret :
         {u"postgresql://u:"_s + kSecret + u"@h/db"_s, u"host=h password="_s + kSecret,
          u"postgresql://u@h/db?sslpassword="_s + kSecret}) {
        EXPECT_TRUE(ReferenceHost::addressHoldsSecret(secret)) << secret.toStdString();
        EXPECT_FALSE(ReferenceHost::redactUrl(secret).contains(kSecret)) << secret.toStdString();
    }
    EXPECT_FALSE(ReferenceHost::addressHoldsSecret(u"service=office"_s));
}

TEST(RefhostConnect, WrongPasswordIsNeverShown) {
    const QString server = qEnvironmentVariable("VIVAVAZURUV_TEST_PG_URL");
    if (server.isEmpty())
        GTEST_SKIP() << "VIVAVAZURUV_TEST_PG_URL is not set";
    QUrl url(server);
    const QString real = url.password();
    url.setPassword(kSecret);
    const QString message = openError(url.toString()).message();
    EXPECT_TRUE(message.contains(url.host()) && (real.isEmpty() || !message.contains(real)));
    EXPECT_FALSE(ReferenceHost::redactUrl(url.toString()).contains(kSecret));
}

} // namespace
