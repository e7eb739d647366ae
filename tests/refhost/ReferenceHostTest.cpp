// The reference host over a real database, on SQLite and PostgreSQL: hostile
// text, list codes, saves, offices, the host data tables (a setting is found in
// every spelling a caller may use; text no engine can take is refused alike on
// both, before any statement is made of it), the demo office, lost connections
// and connecting.
#include "RefhostSupport.h"

#include <ado/Connection.h>
#include <ado/Recordset.h>
#include <refhost/DatabaseAddress.h>
#include <refhost/HostSchema.h>
#include <refhost/PgLink.h>
#include <viVavazuruv/AutomationError.h>
#include <viVavazuruv/ReferenceHost.h>
#include <viVavazuruv/SeedData.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace viVavazuruv::test {
namespace {

using namespace Qt::StringLiterals;

// The shared reference-host fixture, and what a connection lost to a restart does.
class Refhost : public HostTest {
protected:
    // Ends the host's connection as a server restart does. Behind a pooler the
    // server connection is ended from the server itself (the pooler's own may
    // be the very one), and only while the host's transaction holds it:
    // between transactions it serves whichever client comes, another test's too.
    void lose() {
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

// Every case on both engines; RefhostPostgres's on PostgreSQL alone.
class RefhostPostgres : public Refhost {};
VV_ON_BOTH_ENGINES(Refhost);
INSTANTIATE_TEST_SUITE_P(Engines, RefhostPostgres, ::testing::Values(Engine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

// The words joining a list's entries, and the list a pipe variable opens.
QString joinWords(ReferenceHost& h, const QString& code) {
    QString between, beforeLast, afterLast, codeJoin;
    h.ListJoinWords(code, between, beforeLast, afterLast, codeJoin);
    return QStringList({between, beforeLast, afterLast, codeJoin}).join(u'|');
}

QString variable(ReferenceHost& h, const QString& text) {
    QString list;
    h.PipeVariableList(text, list);
    return list;
}

// ---- SqlValue and SaveRecord with hostile text (NUL and lone surrogates: below) -----------------

TEST_P(Refhost, LiteralsLoadExactlyTheirList) {
    EXPECT_EQ(host().SqlValue(QString(), true, 1, 0) + host().SqlValue(QString(), false, 1, 0), u"NULL''"_s);
    // Texts that have broken quoting somewhere, and must come back unchanged.
    // (The dialect's words and comments inside a literal: RefhostTranslate.)
    const QStringList texts({u"O'Brien"_s, u"\\'"_s, u"a\\'; DROP TABLE UsrDefTable; --"_s,
                             u"$$; DROP TABLE UsrDefTable; $$"_s, u"line\nbreak\ttab\r %_*?[]"_s,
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
}

// ---- List codes ------------------------------------------------------------------------

TEST_P(Refhost, AnySpellingFindsExactlyTheRowsTheComponentTakes) {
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

TEST_P(Refhost, ALargeTableIsSearchedThroughTheIndex) {
    m_db->exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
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
}

TEST_P(Refhost, AVersionOneDatabaseKeepsEveryRowKeyAndObjectANewerOneIsRefused) {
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

TEST_P(Refhost, SaveRecordChecksNamesInsertsWithTheOfficeAndUpdatesOneRow) {
    using Row = std::tuple<QString, QString, QStringList, QStringList, std::int32_t, QString>;
    const QString pa = u"paTable"_s, id = u"pID"_s, name = u"pLASNAM"_s, a = u"a"_s;
    const Row rows[] = {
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

    host().setOfficeID(4);
    host().setOfficeMode(7); // the office is set whatever the mode
    qint32 other = 0, roe = 0;
    ASSERT_TRUE(save(other, {u"pLASNAM"_s}, {u"Other"_s}));
    // Names match without regard to case; OfficeID from the caller is not taken.
    ASSERT_TRUE(save(roe, {u"PLASNAM"_s, u"officeid"_s}, {u"Roe"_s, u"9"_s}, u"PATABLE"_s, u"PID"_s));
    EXPECT_EQ(value(u"SELECT pLASNAM FROM paTable WHERE pID = %1"_s.arg(roe)).toString(), u"Roe"_s);
    EXPECT_EQ(scalar(u"SELECT SUM(OfficeID) FROM paTable"_s), 8);

    host().setOfficeMode(0);
    EXPECT_TRUE(save(roe, {u"pLASNAM"_s, u"pPROIND"_s, u"pIntAppAmt"_s, u"pIntAppDat"_s},
                     {u"Nguyen"_s, u" 12 "_s, u"125.5"_s, u"2024-03-04 09:30:00"_s}));
    const QString row = u" FROM paTable WHERE pID = %1"_s.arg(roe);
    EXPECT_EQ(value(u"SELECT pPROIND + pIntAppAmt"_s + row).toDouble(), 137.5);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable WHERE pLASNAM = 'Other'"_s), 1);
    // "" in a numeric column is NULL, in a text column it stays "".
    EXPECT_TRUE(save(roe, {u"pPROIND"_s, u"pFIRNAM"_s}, {QString(), QString()}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*)"_s + row + u" AND pPROIND IS NULL AND pFIRNAM = ''"_s), 1);

    // With nothing to write, true only where the row is there.
    qint32 missing = roe + other + 1000;
    EXPECT_TRUE(!save(missing, {u"pLASNAM"_s}, {u"Ghost"_s}) && save(roe, {}, {}) && !save(missing, {}, {}));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable"_s), 2);
    // (A column added after the first save is found: ListToolsTest's column of a type.)
}

TEST_P(Refhost, ARunIsKeptWholeOrNotAtAllReadsItsOwnUpdatesAndLeavesACallersTransactionAlone) {
    // (A run ended unwritten keeps nothing: ListHistoryTest's every write, on both engines.)
    ASSERT_TRUE(host().BeginSaveRecords());
    EXPECT_FALSE(host().BeginSaveRecords()); // no run within a run
    addEntry(u"KEPT"_s, {});
    host().EndSaveRecords(true);
    QSqlDatabase connection = host().GetConnection();
    ASSERT_TRUE(connection.transaction());
    EXPECT_FALSE(host().BeginSaveRecords());
    addEntry(u"CALLER"_s, {});
    host().EndSaveRecords(true); // not the host's to commit
    connection.rollback();
    EXPECT_EQ(value(u"SELECT COUNT(*) || ' ' || MIN(UsrDefCod) FROM UsrDefTable"_s).toString(), u"1 KEPT"_s);

    // On PostgreSQL a run's updates go to the server together, as one
    // statement: the run still reads its own writes, in the order made, and a
    // row that fails fails the whole run, reported where the run ends.
    if (!postgres())
        return; // SQLite writes each row at once
    const qint32 a = addEntry(u"RUN"_s, u"a"_s), b = addEntry(u"RUN"_s, u"b"_s);
    const auto both = [&] {
        return value(u"SELECT string_agg(usrdefDes, ' ' ORDER BY usrdefInd) FROM UsrDefTable "
                     u"WHERE UsrDefCod = 'RUN'"_s);
    };
    ASSERT_TRUE(host().BeginSaveRecords());
    EXPECT_TRUE(describe(a, u"one"_s) && describe(b, u"two"_s) && describe(a, u"three"_s));
    EXPECT_EQ(both(), QVariant(u"three two"_s));
    EXPECT_GT(addEntry(u"RUN"_s, u"c"_s), b);
    EXPECT_TRUE(describe(b, u"four"_s));
    host().EndSaveRecords(true);
    EXPECT_EQ(both(), QVariant(u"three four c"_s));

    m_db->exec(u"ALTER TABLE UsrDefTable ADD CONSTRAINT no_bad CHECK (usrdefDes <> 'bad')"_s);
    ASSERT_TRUE(host().BeginSaveRecords());
    EXPECT_TRUE(describe(a, u"lost"_s) && describe(b, u"bad"_s));
    expectError([&] { host().EndSaveRecords(true); }, ErrorCode::DatabaseError, u"no_bad"_s);
    ASSERT_TRUE(host().BeginSaveRecords()); // the run is over
    EXPECT_TRUE(describe(a, u"dropped"_s));
    host().EndSaveRecords(false);
    EXPECT_EQ(both(), QVariant(u"three four c"_s));
}

// ---- Offices -------------------------------------------------------------------------

// Office 1 (this host) and office 2 (another workstation) in mode 7, each with three ALERT rows.
TEST_P(Refhost, StatementsAndSaveRecordNeverReachAnotherOffice) {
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

// (The defaults, office 1 outside office mode with letter columns and lists
// that may be changed: the offices test, the host-view transcripts and EditingTest.)
TEST_P(Refhost, OptionsFlagsHostTablesPatientsMessagesAndFiles) {
    // OfficeID replaces the row spelt otherwise. (A flag as the window reads it:
    // EditingTest's hints and prefixes; on a connection given: ServerTroubleTest's.)
    for (const auto& [name, setting] :
         {std::pair{u"officeid"_s, u"3"_s}, std::pair{u"OfficeID"_s, u"6"_s},
          std::pair{u"LetterColumnsOff"_s, u"-1"_s}, std::pair{u"CanModifyLists"_s, u"0"_s},
          std::pair{u"KeyPrefix"_s, u"~'"_s}})
        host().setOption(name, setting);
    host().setOfficeID(5); // this workstation only
    EXPECT_EQ(std::pair(host().GetOfficeID(), anotherHost()->GetOfficeID()), std::pair(5, 6));
    EXPECT_TRUE(host().LetterColumnsOff() && !host().CanModifyLists() && host().KeyPrefix() == u"~'"_s);

    m_db->exec(u"INSERT INTO ListJoinWords (ListCode, JoinBetween) VALUES ('TEETH', '+')"_s);
    // NULL words keep the defaults; a list reference finds its list's words.
    EXPECT_EQ(joinWords(host(), u"|teeth"_s), u"+| and|| "_s);

    qint32 obrien = 0;
    ASSERT_TRUE(save(obrien, {u"pLASNAM"_s, u"pFIRNAM"_s, u"pChaNum"_s, u"pPROIND"_s},
                     {u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}));
    QString last, first, chart, provider;
    // Braces: the lookup fills the fields before they are read.
    EXPECT_EQ(QStringList(
                  {host().PatientLookup(obrien, last, first, chart, provider), last, first, chart, provider}),
              QStringList({u"O'Brien, Thomas"_s, u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}));

    m_dialogs->expectMessage(MsgBox::AnswerNo, u"save"_s);
    m_dialogs->expectMessage(MsgBox::AnswerCancel);
    EXPECT_EQ(host().AskMessage(u" sa001"_s, QString(), QString()), MsgBox::AnswerNo);
    EXPECT_EQ(host().AskMessage(u"ZZ'999"_s, u"a"_s, u"b"_s), MsgBox::AnswerOk); // unknown: shown as itself
    EXPECT_EQ(m_dialogs->asked().first().flags, MsgBox::YesNo + MsgBox::Question);
    host().setDialogs(nullptr);
    expectError([&] { host().AskMessage(u"SA001"_s, QString(), QString()); }, ErrorCode::HostError,
                u"SA001"_s);

    // The letters' folder is made for the dialog that opens in it. (The layouts' folder, and
    // the names kept in it: PickerWindowTest's kept layout and RefhostText's layout names.)
    EXPECT_TRUE(QDir(host().GetHostPath() + u"WP"_s).exists());
}

// ---- List settings in the host data tables ----------------------------------------------------

// Each setting is stored in one spelling and asked for in the others a record
// or a caller uses; a list named through CodeListKey is the list it names.
TEST_P(Refhost, ListSettingsAreFoundInEverySpellingACallerUsesAndAnUnreadableVariableIsRefused) {
    host().setCodeListKey(u"|Cards"_s, u"crecard"_s);
    host().setCodeListKey(u"docs"_s, u" doclist "_s);
    for (const QString& code : {u" ||proc "_s, u"|Cards"_s, u"DOCLIST"_s})
        host().setListJoinWords(code, u"+"_s, u" &"_s, u"!"_s, u":"_s);
    // (Another workstation reading what this one stored: AListSettingChangedAnywhereIsSeenAtTheNextQuestion.)
    for (const QString& code : {u"|PROC"_s, u"PROC"_s, u"|Proc"_s, u"CRECARD"_s, u" |cards"_s, u"|Docs"_s})
        EXPECT_EQ(joinWords(host(), code), u"+| &|!|:"_s) << code.toStdString();

    // The same setting, spelt otherwise: replaced, not added beside it. (A setting
    // found in another spelling: the join words above, and AListSettingChanged's.)
    host().setInsertEachItem(u"|PROC"_s, true);
    host().setInsertEachItem(u"proc"_s, false);
    EXPECT_FALSE(host().InsertEachItem(u" |Proc"_s));

    host().setPipeVariable(u" sf "_s, u"SURFACES"_s);
    host().setPipeVariable(u"||T#"_s, u"TEETH"_s);
    EXPECT_EQ(variable(host(), u"|SF surfaces"_s) + variable(host(), u"|t#: "_s), u"SURFACESTEETH"_s);
    // The lookup reads letters, digits, '#' and '?' after the bar; a name with
    // anything else could never be found.
    for (const QString& name : {u"S F"_s, u"|S-F"_s, u""_s, u"|"_s})
        expectError([&] { host().setPipeVariable(name, u"SURFACES"_s); }, ErrorCode::InvalidProcedureCall,
                    u"variable"_s);
}

// What the code-list tables answer is seen anew at the next question however
// they changed: through another workstation, through SQL on the connection
// the host lends, and back again when a transaction that changed them is
// rolled back.
TEST_P(Refhost, AListSettingChangedAnywhereIsSeenAtTheNextQuestion) {
    host().setListJoinWords(u"TEETH"_s, u","_s, u" and"_s, {}, {});
    const auto settings = [&] {
        return QStringList({joinWords(host(), u"|teeth"_s),
                            host().InsertEachItem(u"|teeth"_s) ? u"each"_s : u"all"_s,
                            variable(host(), u"|T# "_s), host().CodeListKey(u"|molars"_s)})
            .join(u' ');
    };
    const QString first = u",| and|| all  MOLARS"_s;
    // (Asked again and again, as a composition asks: CodeListEntryPointTest's sentences.)
    EXPECT_EQ(settings(), first);

    const auto other = anotherHost();
    other->setListJoinWords(u"TEETH"_s, u"+"_s, u" &"_s, u"."_s, u":"_s);
    other->setInsertEachItem(u"TEETH"_s, true);
    other->setPipeVariable(u"T#"_s, u"TEETH"_s);
    other->setCodeListKey(u"MOLARS"_s, u"TEETH"_s);
    const QString changed = u"+| &|.|: each TEETH TEETH"_s;
    EXPECT_EQ(settings(), changed);

    QSqlDatabase lent = host().GetConnection();
    const auto run = [&](const QString& sql) {
        EXPECT_TRUE(QSqlQuery(lent).exec(sql)) << sql.toStdString();
    };
    run(u"UPDATE ListJoinWords SET JoinBetween = '/' WHERE ListCode = 'TEETH'"_s);
    EXPECT_EQ(settings(), u"/| &|.|: each TEETH TEETH"_s);

    ASSERT_TRUE(lent.transaction());
    for (const QString& table :
         {u"ListJoinWords"_s, u"InsertEachItem"_s, u"PipeVariableList"_s, u"CodeListKey"_s})
        run(u"DELETE FROM "_s + table);
    EXPECT_EQ(settings(), u",| and||  all  MOLARS"_s); // the default words, a blank joining codes
    ASSERT_TRUE(lent.rollback());
    EXPECT_EQ(settings(), u"/| &|.|: each TEETH TEETH"_s);
}

// ---- Text no engine stores, as a lookup key --------------------------------------------------

// Every way text reaches a statement: literals, saves, lookups and settings.
TEST_P(Refhost, ANulOrALoneSurrogateIsRefusedAlikeOnBothEngines) {
    qint32 key = 0;
    using Calls = std::vector<std::function<void(const QString&)>>;
    const Calls calls = {
        // Literals first, then a save and a lookup: every value the host binds (an
        // option's too) passes the one check its connection makes before it runs.
        [&](const QString& t) { host().SqlValue(t, false, 1, 0); },
        [&](const QString& t) { saveEntry(key, {u"usrdefDes"_s}, {t}); },
        [&](const QString& t) { joinWords(host(), t); },
    };
    const auto expectRefused = [](const QString& bad, const Calls& calls) {
        for (const auto& call : calls)
            expectError([&] { call(bad); }, ErrorCode::InvalidProcedureCall,
                        bad.contains(QChar(0)) ? u"NUL"_s : u"surrogate"_s);
    };
    for (const QString& bad : {u"PR\0OCS"_s, u"|PR\0OCS"_s, u"PR\xD800OCS"_s, u"\xDC00"_s, u"\xDE00\xD83E"_s})
        expectRefused(bad, calls);
    // A lone surrogate would take the quote after it with it on its way to SQLite.
    expectRefused(u"a\xD800'b"_s, Calls(calls.begin(), calls.begin() + 2));
    EXPECT_EQ(key, 0);
    // The connection is still good for the next request.
    EXPECT_EQ(host().CodeListKey(u"|procs"_s), u"PROCS"_s);
}

// ---- The demo office --------------------------------------------------------------------

TEST_P(Refhost, TheDemoOfficeFillsEveryListLoadsOnceUnlessToldAndAFailedLoadLeavesNothing) {
    const qint64 lists = refhost::seedDemoData(host()).listEntries; // the summary counts what it loaded
    for (const QString& list : {u"SXTITLE"_s, u"TITLE"_s, u"DRSXTTL"_s, u"DRTTL"_s, u"CRECARD"_s, u"ALERT"_s,
                                u"DOCLIST"_s, u"PROCS"_s, u"TXNOTES"_s, u"MATERIALS"_s, u"SHADES"_s}) {
        EXPECT_GE(load(list).size(), 4) << list.toStdString();
        // Every entry point shows the group in a column three characters wide.
        for (const QString& group : load(list, u"usrdefSeqCod"_s))
            EXPECT_LE(group.size(), 3) << list.toStdString() << ' ' << group.toStdString();
    }
    // A code list's own reference, where a note starts.
    EXPECT_EQ(variable(host(), u"|PROCS"_s), u"PROCS"_s);
    EXPECT_TRUE(load(u"TEETH"_s).size() == 32 && host().InsertEachItem(u"TXNOTES"_s));

    // A picker shows a list in the order of its group codes as texts: the teeth in the mouth's order.
    QSqlQuery q(host().GetConnection());
    ASSERT_TRUE(
        q.exec(u"SELECT usrdefDes FROM UsrDefTable WHERE UsrDefCod = 'TEETH' ORDER BY usrdefSeqCod"_s));
    for (int tooth = 1; q.next(); ++tooth)
        EXPECT_EQ(q.value(0).toString().section(u' ', 0, 0), u"#%1"_s.arg(tooth));

    // A filled database is refused unless the caller says to replace its lists.
    EXPECT_THROW(refhost::seedDemoData(host()), AutomationError);
    refhost::seedDemoData(host(), true);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), lists);

    // Fails halfway, after replacing the lists: the old rows stay, with their keys.
    const qint64 keys = scalar(u"SELECT SUM(usrdefInd) FROM UsrDefTable"_s);
    m_db->exec(u"DROP TABLE FeeTypes"_s);
    EXPECT_THROW(refhost::seedDemoData(host(), true), AutomationError);
    EXPECT_EQ(scalar(u"SELECT SUM(usrdefInd) FROM UsrDefTable"_s), keys);
}

// ---- A lost connection, a lock, a removed file ------------------------------------------

TEST_P(RefhostPostgres, ATransactionIsNeverContinuedAndAFailedReconnectSaysWhy) {
    QSqlDatabase connection = host().GetConnection();
    ASSERT_TRUE(connection.transaction());
    addEntry(u"HALF"_s, {});
    lose();
    qint32 key = 0;
    EXPECT_THROW(saveEntry(key, {u"UsrDefCod"_s}, {u"REST"_s}), AutomationError);
    connection.rollback();
    addEntry(u"AFTER"_s, {});
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), 1);

    // A connection that cannot be made again says why. Behind a pooler the
    // host's own connection outlives the server's, and nothing is made again.
    host().GetConnection().setPassword(u"wrong"_s);
    lose();
    if (qEnvironmentVariableIsEmpty("VIVAVAZURUV_TEST_PG_POOLED"))
        expectError([&] { host().option(u"x"_s); }, ErrorCode::ConnectionError,
                    u"password authentication failed"_s);
    else
        EXPECT_NO_THROW(host().option(u"x"_s));
}

// A lock another session holds: the wait ends within the statement limit
// where that is below the lock limit, and says so. (A wait of the address's
// lock limit, once, and a run of saves it fails: LockedListTest, through the
// window. A session's own SET lifts no limit, as the settings go with every
// transaction: pgdriver's Settings.)
TEST_P(RefhostPostgres, ALockWaitEndsWithinTheStatementLimitWithAClearError) {
    const qint32 row = addEntry(u"LOCKED"_s, u"theirs"_s);
    auto quick = std::make_unique<ReferenceHost>(m_db->url() + u"&statement_timeout=300"_s);
    // The default is below the statement limit, so a lock wait is reported as one.
    EXPECT_EQ(value(u"SHOW lock_timeout"_s).toString(), u"5s"_s);
    QSqlDatabase other = m_db->db();
    ASSERT_TRUE(other.transaction());
    m_db->exec(u"LOCK TABLE UsrDefTable"_s);
    QElapsedTimer timer;
    timer.start();
    expectError([&] { addEntry(u"A"_s, u"mine"_s, quick.get()); }, ErrorCode::DatabaseError, u"timeout"_s);
    // One wait of the limit, nothing retried.
    EXPECT_TRUE(timer.elapsed() >= 290 && timer.elapsed() < 2900) << timer.elapsed();
    other.rollback();

    // With the lock gone the same save goes through.
    EXPECT_TRUE(describe(row, u"mine"_s, quick.get()));
    EXPECT_EQ(description(row, true), u"mine"_s);
}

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
          server + u"?lock_timeout=-1"_s, server + u"?lock_timeout=86400001"_s,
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
        u"host=/var/run/postgresql dbname='front desk' application_name=a\\b schema=office "
        u"statement_timeout=0"_s);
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

} // namespace
} // namespace viVavazuruv::test
