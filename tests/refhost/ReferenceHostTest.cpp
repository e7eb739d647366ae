// The reference host over a real database, on SQLite and PostgreSQL.
#include "RefhostSupport.h"

#include <platform/Connection.h>
#include <platform/Recordset.h>
#include <refhost/HostSchema.h>
#include <viVavazuruv/AutomationError.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>

#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;
using namespace viVavazuruv;
using viVavazuruv::test::Engine;
using viVavazuruv::test::HostTest;

namespace {

// Texts that have broken quoting somewhere, and must come back unchanged.
QStringList hostileTexts() {
    QString longText;
    while (longText.size() < 10000)
        longText += u"ab'\\\"; "_s;
    longText.truncate(10000);
    return {u"O'Brien"_s,
            u"'"_s,
            u"''"_s,
            u"\\"_s,
            u"\\'"_s,
            u"a\\'; DROP TABLE UsrDefTable; --"_s,
            u"'; DROP TABLE UsrDefTable; --"_s,
            u"\" OR 1=1 --"_s,
            u"x' OR '1'='1"_s,
            u"Robert'); DELETE FROM UsrDefTable; --"_s,
            u"$$; DROP TABLE UsrDefTable; $$"_s,
            u"%_*?[]"_s,
            u"line\nbreak\ttab\r"_s,
            u"名前テスト"_s,
            u"Ελληνικά עברית العربية"_s,
            u"🦷🪥😀"_s,
            u"Zoë\u00A0\u200B"_s,
            longText};
}

std::string shortName(const QString& s) {
    return s.left(30).toStdString();
}

// ---- Schema -----------------------------------------------------------------------

class RefhostSchema : public HostTest {};

// The columns a statement sees, as the component reads them.
QSqlRecord columnsOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(u"SELECT * FROM "_s + table + u" WHERE 1 = 0"_s)) << table.toStdString();
    return q.record();
}

TEST_P(RefhostSchema, CreatesEveryTableAndColumnOnce) {
    const QSqlRecord patients = columnsOf(host().GetConnection(), u"paTable"_s);
    EXPECT_EQ(patients.count(), 93);
    for (const refhost::ColumnDef& c : refhost::patientColumns())
        EXPECT_GE(patients.indexOf(QString::fromUtf16(c.name)), 0)
            << QString::fromUtf16(c.name).toStdString();
    EXPECT_GE(patients.indexOf(u"OfficeID"_s), 0);
    EXPECT_EQ(columnsOf(host().GetConnection(), u"UsrDefTable"_s).count(), 8);
    for (const QString& table :
         {u"CodeListKey"_s, u"ListJoinWords"_s, u"InsertEachItem"_s, u"PipeVariableList"_s, u"HostOptions"_s,
          u"FeeTypes"_s, u"HostSchemaVersion"_s})
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM "_s + table), table == u"HostSchemaVersion"_s ? 1 : 0)
            << table.toStdString();
    EXPECT_EQ(host().schemaVersion(), refhost::kHostSchemaVersion);

    // A second host on the same place changes nothing and sees the same rows.
    addEntry(u"X"_s, u"kept"_s);
    auto again = anotherHost();
    EXPECT_EQ(again->schemaVersion(), refhost::kHostSchemaVersion);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), 1);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM HostSchemaVersion"_s), 1);
}

TEST_P(RefhostSchema, RefusesADatabaseOfANewerHost) {
    m_db->exec(u"UPDATE HostSchemaVersion SET Version = 99"_s);
    try {
        anotherHost();
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_TRUE(e.message().contains(u"99"_s)) << e.message().toStdString();
    }
}

TEST_P(RefhostSchema, EachHostHasItsOwnConnectionAndRemovesIt) {
    auto second = anotherHost();
    const QString mine = host().GetConnection().connectionName();
    const QString theirs = second->GetConnection().connectionName();
    EXPECT_NE(mine, theirs);
    second.reset();
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
    EXPECT_TRUE(QSqlDatabase::contains(mine));
    EXPECT_TRUE(host().GetConnection().isOpen());
}

VV_ON_BOTH_ENGINES(RefhostSchema);

// ---- SqlValue and SaveRecord with hostile text -----------------------------------

class RefhostSqlInjection : public HostTest {};

TEST_P(RefhostSqlInjection, LiteralsLoadExactlyTheirListAndLeaveTheTableIntact) {
    const QStringList texts = hostileTexts();
    for (const QString& code : texts) {
        addEntry(code, u"first"_s);
        addEntry(code, u"second"_s);
    }
    addEntry(u"OTHER"_s, u"other"_s);
    const qint64 total = scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s);

    for (const QString& code : texts) {
        ado::Recordset rs;
        const QString statement =
            u"select * from UsrDefTable where UsrDefCod = "_s + host().SqlValue(code, false, 1, 0);
        rs.Open(host().TranslateSql(statement, 1, 0), host().GetConnection(), 0, 1, 1);
        ASSERT_EQ(rs.RecordCount(), 2) << shortName(code);
        for (; !rs.Eof(); rs.MoveNext())
            EXPECT_EQ(rs.Fields(u"UsrDefCod"_s).toString(), code);
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), total);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable WHERE UsrDefCod = 'OTHER'"_s), 1);
}

TEST_P(RefhostSqlInjection, SavedTextsReadBackByteForByte) {
    for (const QString& text : hostileTexts()) {
        qint32 key = 0;
        ASSERT_TRUE(host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key,
                                      {u"UsrDefCod"_s, u"usrdefDes"_s, u"usrdefLetNam"_s}, {text, text, text},
                                      true));
        QSqlQuery q(host().GetConnection());
        q.prepare(u"SELECT UsrDefCod, usrdefDes, usrdefLetNam FROM UsrDefTable WHERE usrdefInd = ?"_s);
        q.addBindValue(key);
        ASSERT_TRUE(q.exec() && q.next());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q.value(i).toString().toUtf8(), text.toUtf8()) << shortName(text);

        // And through an update of the same row.
        const QString changed = text + u"'"_s;
        ASSERT_TRUE(
            host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key, {u"usrdefDes"_s}, {changed}, true));
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(1).toString(), changed);
    }
}

TEST_P(RefhostSqlInjection, NulAndEmptyValues) {
    EXPECT_EQ(host().SqlValue(QString(), true, 1, 0), u"NULL"_s);
    EXPECT_EQ(host().SqlValue(QString(), false, 1, 0), u"''"_s);
    EXPECT_THROW(host().SqlValue(u"a\0b"_s, false, 1, 0), AutomationError);
    qint32 key = 0;
    EXPECT_THROW(
        host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key, {u"usrdefDes"_s}, {u"a\0b"_s}, true),
        AutomationError);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable"_s), 0);
}

VV_ON_BOTH_ENGINES(RefhostSqlInjection);

// ---- SaveRecord ---------------------------------------------------------------------

class RefhostSaveRecord : public HostTest {
protected:
    bool save(qint32& key, const QStringList& names, const QStringList& values,
              const QString& table = u"paTable"_s, const QString& keyField = u"pID"_s) {
        return host().SaveRecord(1, table, keyField, key, names, values, true);
    }
    QVariant patientField(qint32 id, const QString& field) {
        QSqlQuery q(host().GetConnection());
        q.prepare(u"SELECT "_s + field + u" FROM paTable WHERE pID = ?"_s);
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant(u"<no row>"_s);
    }
    void expectError(const std::function<void()>& call, std::int32_t code, const QString& named) {
        try {
            call();
            ADD_FAILURE() << "no error, expected one naming " << named.toStdString();
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.code(), code) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(named)) << e.message().toStdString();
        }
    }
};

TEST_P(RefhostSaveRecord, InsertReturnsTheNewKeyAndSetsTheOffice) {
    host().setOfficeID(4);
    qint32 first = 0, second = 0;
    ASSERT_TRUE(save(first, {u"pLASNAM"_s, u"pFIRNAM"_s}, {u"Ng"_s, u"Anh"_s}));
    // Names match without regard to case; OfficeID from the caller is not taken.
    ASSERT_TRUE(save(second, {u"PLASNAM"_s, u"officeid"_s}, {u"Roe"_s, u"9"_s}, u"PATABLE"_s, u"PID"_s));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(patientField(first, u"pLASNAM"_s).toString(), u"Ng"_s);
    EXPECT_EQ(patientField(second, u"pLASNAM"_s).toString(), u"Roe"_s);
    EXPECT_EQ(patientField(first, u"OfficeID"_s).toInt(), 4);
    EXPECT_EQ(patientField(second, u"OfficeID"_s).toInt(), 4);

    host().setOfficeMode(7); // the office is set whatever the mode
    qint32 list = 0;
    ASSERT_TRUE(save(list, {u"UsrDefCod"_s}, {u"A"_s}, u"UsrDefTable"_s, u"usrdefInd"_s));
    EXPECT_EQ(scalar(u"SELECT OfficeID FROM UsrDefTable WHERE usrdefInd = %1"_s.arg(list)), 4);
}

TEST_P(RefhostSaveRecord, UpdateWritesOneRowAndUnknownKeyWritesNone) {
    qint32 id = 0;
    ASSERT_TRUE(save(id, {u"pLASNAM"_s, u"pPROIND"_s}, {u"Ng"_s, u"3"_s}));
    qint32 other = 0;
    ASSERT_TRUE(save(other, {u"pLASNAM"_s}, {u"Other"_s}));
    qint32 same = id;
    EXPECT_TRUE(save(same, {u"pLASNAM"_s, u"pPROIND"_s, u"pIntAppAmt"_s, u"pInsPct"_s, u"pIntAppDat"_s},
                     {u"Nguyen"_s, u" 12 "_s, u"125.5"_s, u"80.5"_s, u"2024-03-04 09:30:00"_s}));
    EXPECT_EQ(same, id);
    EXPECT_EQ(patientField(id, u"pLASNAM"_s).toString(), u"Nguyen"_s);
    EXPECT_EQ(patientField(id, u"pPROIND"_s).toInt(), 12);
    EXPECT_DOUBLE_EQ(patientField(id, u"pIntAppAmt"_s).toDouble(), 125.5);
    EXPECT_DOUBLE_EQ(patientField(id, u"pInsPct"_s).toDouble(), 80.5);
    EXPECT_EQ(patientField(other, u"pLASNAM"_s).toString(), u"Other"_s);

    // "" in a numeric column is NULL, in a text column it stays "".
    EXPECT_TRUE(save(same, {u"pPROIND"_s, u"pFIRNAM"_s}, {QString(), QString()}));
    EXPECT_TRUE(patientField(id, u"pPROIND"_s).isNull());
    EXPECT_FALSE(patientField(id, u"pFIRNAM"_s).isNull());

    qint32 missing = id + other + 1000;
    EXPECT_FALSE(save(missing, {u"pLASNAM"_s}, {u"Ghost"_s}));
    EXPECT_EQ(missing, id + other + 1000);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable"_s), 2);
    EXPECT_TRUE(save(same, {}, {}));     // nothing to write, but the row is there
    EXPECT_FALSE(save(missing, {}, {})); // and this one is not
}

TEST_P(RefhostSaveRecord, NamesAreCheckedAgainstTheRealTable) {
    qint32 key = 0;
    expectError(
        [&] {
            save(key, {u"pLASNAM"_s, u"pNoSuch"_s}, {u"a"_s, u"b"_s});
        },
        ErrorCode::ItemNotFound, u"pNoSuch"_s);
    expectError([&] { save(key, {u"pLASNAM = 'x'; DROP TABLE paTable; --"_s}, {u"a"_s}); },
                ErrorCode::ItemNotFound, u"DROP TABLE paTable"_s);
    expectError([&] { save(key, {u"pLASNAM"_s}, {u"a"_s}, u"UsrDefTable; --"_s, u"usrdefInd"_s); },
                ErrorCode::ItemNotFound, u"UsrDefTable; --"_s);
    expectError([&] { save(key, {u"pLASNAM"_s}, {u"a"_s}, u"paTable"_s, u"pKey"_s); },
                ErrorCode::ItemNotFound, u"pKey"_s);
    expectError([&] { save(key, {u"pPROIND"_s}, {u"twelve"_s}); }, ErrorCode::TypeMismatch, u"pPROIND"_s);
    expectError([&] { save(key, {u"pID"_s}, {u"5"_s}); }, ErrorCode::InvalidProcedureCall, u"pID"_s);
    expectError(
        [&] {
            save(key, {u"pLASNAM"_s, u"PLASNAM"_s}, {u"a"_s, u"b"_s});
        },
        ErrorCode::InvalidProcedureCall, u"PLASNAM"_s);
    expectError([&] { save(key, {u"pLASNAM"_s}, {}); }, ErrorCode::InvalidProcedureCall, u"paTable"_s);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM paTable"_s), 0);
}

TEST_P(RefhostSaveRecord, SeesAColumnAddedAfterItsFirstSave) {
    qint32 key = 0;
    ASSERT_TRUE(save(key, {u"UsrDefCod"_s}, {u"A"_s}, u"UsrDefTable"_s, u"usrdefInd"_s));
    m_db->exec(u"ALTER TABLE UsrDefTable ADD COLUMN usrdefNote text"_s);
    EXPECT_TRUE(save(key, {u"usrdefNote"_s}, {u"later"_s}, u"UsrDefTable"_s, u"usrdefInd"_s));
}

VV_ON_BOTH_ENGINES(RefhostSaveRecord);

// ---- Offices -------------------------------------------------------------------------

class RefhostOffice : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (!m_host)
            return;
        host().setOfficeMode(7);
        m_elsewhere = anotherHost();
        m_elsewhere->setOfficeMode(7);
        m_elsewhere->setOfficeID(2);
        host().setOfficeID(1);
        for (int i = 0; i < 3; ++i) {
            m_mine << addEntry(u"ALERT"_s, u"mine %1"_s.arg(i));
            m_theirs << addEntry(u"ALERT"_s, u"theirs %1"_s.arg(i), m_elsewhere.get());
        }
    }
    void TearDown() override {
        m_elsewhere.reset();
        HostTest::TearDown();
    }
    QString officeClause() { return u" and (OfficeID=%1)"_s.arg(host().GetOfficeID()); }
    qint32 run(const QString& statement) {
        qint32 affected = -1;
        ado::Connection(host().GetConnection()).Execute(host().TranslateSql(statement, 1, 0), &affected);
        return affected;
    }
    qint64 theirCount() { return scalar(u"SELECT COUNT(*) FROM UsrDefTable WHERE OfficeID = 2"_s); }
    std::unique_ptr<ReferenceHost> m_elsewhere;
    QList<qint32> m_mine, m_theirs;
};

TEST_P(RefhostOffice, StatementsWithTheOfficeClauseNeverReachAnotherOffice) {
    ado::Recordset rs;
    rs.Open(u"select * from UsrDefTable where UsrDefCod = 'ALERT'"_s + officeClause(), host().GetConnection(),
            0, 1, 1);
    ASSERT_EQ(rs.RecordCount(), 3);
    for (; !rs.Eof(); rs.MoveNext())
        EXPECT_TRUE(rs.Fields(u"usrdefDes"_s).toString().startsWith(u"mine"_s));

    for (qint32 key : std::as_const(m_theirs)) {
        EXPECT_EQ(run(u"Delete * from UsrDefTable where UsrDefInd=%1"_s.arg(key) + officeClause()), 0);
        EXPECT_EQ(
            run(u"Update UsrDefTable set usrdefDes='taken' where UsrDefInd=%1"_s.arg(key) + officeClause()),
            0);
    }
    EXPECT_EQ(run(u"Delete * from UsrDefTable where UsrDefCod = 'ALERT'"_s + officeClause()), 3);
    EXPECT_EQ(theirCount(), 3);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable WHERE usrdefDes LIKE 'theirs%'"_s), 3);
}

TEST_P(RefhostOffice, SaveRecordUpdatesOnlyTheCurrentOfficeInModeSeven) {
    qint32 key = m_theirs.first();
    EXPECT_FALSE(
        host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key, {u"usrdefDes"_s}, {u"taken"_s}, true));
    EXPECT_FALSE(host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key, {}, {}, true));
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM UsrDefTable WHERE usrdefDes = 'taken'"_s), 0);
    qint32 mine = m_mine.first();
    EXPECT_TRUE(
        host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, mine, {u"usrdefDes"_s}, {u"edited"_s}, true));

    // Outside mode 7 the key alone decides.
    host().setOfficeMode(0);
    EXPECT_TRUE(
        host().SaveRecord(1, u"UsrDefTable"_s, u"usrdefInd"_s, key, {u"usrdefDes"_s}, {u"shared"_s}, true));
    EXPECT_EQ(scalar(u"SELECT OfficeID FROM UsrDefTable WHERE usrdefDes = 'shared'"_s), 2);
}

TEST_P(RefhostOffice, PatientLookupStaysInTheOffice) {
    qint32 theirPatient = 0;
    ASSERT_TRUE(m_elsewhere->SaveRecord(1, u"paTable"_s, u"pID"_s, theirPatient, {u"pLASNAM"_s, u"pFIRNAM"_s},
                                        {u"Far"_s, u"Away"_s}, true));
    QString last = u"stale"_s, first, chart, provider;
    EXPECT_EQ(host().PatientLookup(theirPatient, last, first, chart, provider), QString());
    EXPECT_TRUE(last.isEmpty());
    EXPECT_EQ(m_elsewhere->PatientLookup(theirPatient, last, first, chart, provider), u"Far, Away"_s);
    host().setOfficeMode(0);
    EXPECT_EQ(host().PatientLookup(theirPatient, last, first, chart, provider), u"Far, Away"_s);
}

VV_ON_BOTH_ENGINES(RefhostOffice);

// ---- Host data, options and services ----------------------------------------------------

class RefhostHost : public HostTest {};

TEST_P(RefhostHost, OfficeOptionsAndFlags) {
    EXPECT_EQ(host().GetOfficeMode(), 0);
    EXPECT_EQ(host().GetOfficeID(), 1);
    host().setOption(u"officeid"_s, u"3"_s);
    host().setOption(u"OfficeMode"_s, u"7"_s);
    EXPECT_EQ(host().GetOfficeID(), 3);
    EXPECT_EQ(host().GetOfficeMode(), 7);
    host().setOption(u"OfficeID"_s, u"6"_s); // replaces the row spelt otherwise
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM HostOptions WHERE lower(OptionName) = 'officeid'"_s), 1);
    EXPECT_EQ(anotherHost()->GetOfficeID(), 6);
    host().setOfficeID(5); // this workstation only
    EXPECT_EQ(host().GetOfficeID(), 5);
    EXPECT_EQ(anotherHost()->GetOfficeID(), 6);

    qint16 flag = 99;
    host().ReadOptionFlag(u"POPUP_HELP_FLAG"_s, 0, nullptr, 0, flag);
    EXPECT_EQ(flag, 0);
    host().ReadOptionFlag(u"POPUP_HELP_FLAG"_s, -1, nullptr, 0, flag);
    EXPECT_EQ(flag, -1);
    host().setOption(u"POPUP_HELP_FLAG"_s, u"True"_s);
    QSqlDatabase connection = host().GetConnection();
    host().ReadOptionFlag(u"popup_help_flag"_s, 0, &connection, 0, flag);
    EXPECT_EQ(flag, -1);
    host().setOption(u"POPUP_HELP_FLAG"_s, u"perhaps"_s);
    host().ReadOptionFlag(u"POPUP_HELP_FLAG"_s, 0, nullptr, 0, flag);
    EXPECT_EQ(flag, 0);

    EXPECT_FALSE(host().LetterColumnsOff());
    EXPECT_TRUE(host().CanModifyLists());
    EXPECT_EQ(host().KeyPrefix(), QString());
    EXPECT_EQ(host().GetDefaultProvider(), 0);
    host().setOption(u"LetterColumnsOff"_s, u"-1"_s);
    host().setOption(u"CanModifyLists"_s, u"0"_s);
    host().setOption(u"KeyPrefix"_s, u"~'"_s);
    host().setOption(u"DefaultProvider"_s, u"12"_s);
    EXPECT_TRUE(host().LetterColumnsOff());
    EXPECT_FALSE(host().CanModifyLists());
    EXPECT_EQ(host().KeyPrefix(), u"~'"_s);
    EXPECT_EQ(host().GetDefaultProvider(), 12);
    host().removeOption(u"keyprefix"_s);
    EXPECT_EQ(host().KeyPrefix(), QString());
}

TEST_P(RefhostHost, ListDataFromTheHostTables) {
    EXPECT_EQ(host().CodeListKey(u" |sf "_s), u"SF"_s);
    host().setCodeListKey(u"|Cards"_s, u"CRECARD"_s);
    EXPECT_EQ(host().CodeListKey(u" cards"_s), u"CRECARD"_s);
    EXPECT_EQ(host().CodeListKey(u"'; DROP TABLE CodeListKey; --"_s), u"'; DROP TABLE CODELISTKEY; --"_s);

    QString code = u"stale"_s;
    host().PipeVariableList(u"|sf and more"_s, code);
    EXPECT_EQ(code, QString());
    host().setPipeVariable(u"|SF"_s, u"SURFACES"_s);
    host().setPipeVariable(u"t#"_s, u"TEETH"_s);
    for (const auto& [text, expected] :
         {std::pair{u"|sf, then"_s, u"SURFACES"_s}, std::pair{u"|SF"_s, u"SURFACES"_s},
          std::pair{u"|T# |SF"_s, u"TEETH"_s}, std::pair{u"|SFX"_s, QString()}, std::pair{u"|"_s, QString()},
          std::pair{u"SF"_s, QString()}}) {
        host().PipeVariableList(text, code);
        EXPECT_EQ(code, expected) << text.toStdString();
    }

    QString between, beforeLast, afterLast, codeJoin;
    host().ListJoinWords(u"ALERT"_s, between, beforeLast, afterLast, codeJoin);
    EXPECT_EQ(QStringList({between, beforeLast, afterLast, codeJoin}),
              QStringList({u", "_s, u" and "_s, QString(), u" "_s}));
    host().setListJoinWords(u"alert"_s, u"; "_s, u" or "_s, u"."_s, QString());
    host().ListJoinWords(u"ALERT "_s, between, beforeLast, afterLast, codeJoin);
    EXPECT_EQ(QStringList({between, beforeLast, afterLast, codeJoin}),
              QStringList({u"; "_s, u" or "_s, u"."_s, QString()}));
    m_db->exec(u"INSERT INTO ListJoinWords (ListCode, JoinBetween) VALUES ('TEETH', '+')"_s);
    host().ListJoinWords(u"TEETH"_s, between, beforeLast, afterLast, codeJoin);
    EXPECT_EQ(QStringList({between, beforeLast, afterLast, codeJoin}),
              QStringList({u"+"_s, u" and "_s, QString(), u" "_s}));

    EXPECT_FALSE(host().InsertEachItem(u"TXNOTES"_s));
    host().setInsertEachItem(u"TXNOTES"_s, true);
    EXPECT_TRUE(host().InsertEachItem(u"txnotes"_s));
    host().setInsertEachItem(u"TXNOTES"_s, false);
    EXPECT_FALSE(host().InsertEachItem(u"TXNOTES"_s));
}

TEST_P(RefhostHost, FeeTypes) {
    bool valid = true;
    host().IsValidFeeType(0, valid);
    EXPECT_FALSE(valid); // an empty table accepts every fee type above 0
    host().IsValidFeeType(3, valid);
    EXPECT_TRUE(valid);
    host().setFeeType(2, u"PPO"_s);
    host().IsValidFeeType(3, valid);
    EXPECT_FALSE(valid);
    host().IsValidFeeType(2, valid);
    EXPECT_TRUE(valid);
}

TEST_P(RefhostHost, PatientLookupAndCurrentPatient) {
    qint32 obrien = 0, single = 0;
    ASSERT_TRUE(host().SaveRecord(1, u"paTable"_s, u"pID"_s, obrien,
                                  {u"pLASNAM"_s, u"pFIRNAM"_s, u"pChaNum"_s, u"pPROIND"_s},
                                  {u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}, true));
    ASSERT_TRUE(host().SaveRecord(1, u"paTable"_s, u"pID"_s, single, {u"pLASNAM"_s}, {u"Müller 名"_s}, true));
    QString last, first, chart, provider;
    EXPECT_EQ(host().PatientLookup(obrien, last, first, chart, provider), u"O'Brien, Thomas"_s);
    EXPECT_EQ(QStringList({last, first, chart, provider}),
              QStringList({u"O'Brien"_s, u"Thomas"_s, u"O1004"_s, u"0"_s}));
    EXPECT_EQ(host().PatientLookup(single, last, first, chart, provider), u"Müller 名"_s);
    EXPECT_TRUE(provider.isEmpty());
    EXPECT_EQ(host().PatientLookup(0, last, first, chart, provider), QString());
    EXPECT_EQ(host().PatientLookup(obrien + single + 50, last, first, chart, provider), QString());
    EXPECT_TRUE(last.isEmpty() && chart.isEmpty());

    EXPECT_EQ(host().GetCurrentPatientID(), 0);
    host().SetCurrentPatientID(obrien);
    EXPECT_EQ(host().GetCurrentPatientID(), obrien);

    host().setHostText(u"Ready"_s);
    host().ResetHostText(QString());
    EXPECT_EQ(host().hostText(), QString());
}

TEST_P(RefhostHost, AskMessageGoesThroughTheDialogs) {
    m_dialogs->answers = {MsgBox::AnswerYes, MsgBox::AnswerNo};
    EXPECT_EQ(host().AskMessage(u"SA001"_s, QString(), QString()), 6);
    EXPECT_EQ(host().AskMessage(u" sa001"_s, QString(), QString()), 7);
    ASSERT_EQ(m_dialogs->asked.size(), 2);
    EXPECT_EQ(m_dialogs->asked.first().flags, MsgBox::YesNo + MsgBox::Question);
    EXPECT_TRUE(m_dialogs->asked.first().text.contains(u"save"_s));

    EXPECT_EQ(host().AskMessage(u"ZZ'999"_s, u"a"_s, u"b"_s), 1);
    ASSERT_EQ(m_dialogs->asked.size(), 3);
    EXPECT_EQ(m_dialogs->asked.last().text, u"ZZ'999"_s);
    EXPECT_EQ(m_dialogs->asked.last().flags, MsgBox::OkOnly);

    host().setDialogs(nullptr);
    try {
        host().AskMessage(u"SA001"_s, QString(), QString());
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.code(), ErrorCode::HostError);
        EXPECT_TRUE(e.message().contains(u"SA001"_s));
    }
}

TEST_P(RefhostHost, TextServicesAndFilesThroughTheHost) {
    EXPECT_EQ(host().GetField(u"a|b|c"_s, u"|"_s, 2, 0), u"b"_s);
    QStringList pieces{u"stale"_s};
    qint16 count = -1;
    host().SplitText(QString(), u"|"_s, pieces, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(pieces.isEmpty());
    host().SplitText(u"a|b"_s, u"|"_s, pieces, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pieces, QStringList({u"a"_s, u"b"_s}));
    QString text = u"|PN, |PN"_s;
    host().ReplaceVariable(text, u"|PN"_s, u"Ann"_s, 1, 1, 0);
    EXPECT_EQ(text, u"Ann, |PN"_s);
    EXPECT_EQ(host().CaptionText(u"  Medical alerts \t"_s), u"Medical alerts"_s);

    const QString path = host().GetHostPath();
    EXPECT_TRUE(path.endsWith(u'/'));
    EXPECT_EQ(QDir(path).canonicalPath(), QDir(m_folder.path()).canonicalPath());
    EXPECT_TRUE(QDir(path + u"Stp"_s).exists());
    EXPECT_TRUE(QDir(path + u"WP"_s).exists());
    QFile layout(path + u"Stp/"_s + host().LayoutFileName(u"../../etc/passwd"_s, QString()));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    EXPECT_EQ(QDir(path + u"Stp"_s).entryList(QDir::Files).size(), 1);
}

TEST_P(RefhostHost, NotifyHostLetsEventsRunWithoutSpinning) {
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    for (int i = 0; i < 40 && !fired; ++i)
        host().NotifyHost(1);
    EXPECT_TRUE(fired);

    const std::clock_t cpuBefore = std::clock();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < 8; ++i)
        host().NotifyHost(1);
    const double cpuMs = 1000.0 * double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_LT(wall.elapsed(), 2000);
    EXPECT_LT(cpuMs, 0.5 * double(wall.elapsed()) + 20.0)
        << "cpu " << cpuMs << " ms, wall " << wall.elapsed();
}

VV_ON_BOTH_ENGINES(RefhostHost);

// ---- Connecting --------------------------------------------------------------------

const QString kSecret = u"S3cr3t-Pa55-Qz"_s;

AutomationError openError(const QString& url) {
    const QStringList before = QSqlDatabase::connectionNames();
    try {
        ReferenceHost host(url);
    } catch (const AutomationError& e) {
        EXPECT_EQ(QSqlDatabase::connectionNames(), before) << "connection left behind";
        return e;
    }
    ADD_FAILURE() << "no error for " << ReferenceHost::redactUrl(url).toStdString();
    return AutomationError(0, {});
}

class RefhostConnectBadUrl : public ::testing::TestWithParam<QString> {};

TEST_P(RefhostConnectBadUrl, GivesOneClearErrorWithoutThePassword) {
    const AutomationError e = openError(GetParam());
    EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
    EXPECT_FALSE(e.message().isEmpty());
    EXPECT_FALSE(e.message().contains(kSecret)) << e.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefhostConnectBadUrl,
    ::testing::Values(QString(), u"nonsense"_s, u"mysql://u:S3cr3t-Pa55-Qz@h/db"_s, u"sqlite:"_s,
                      u"postgresql://"_s, u"postgresql://u:S3cr3t-Pa55-Qz@/db"_s,
                      u"postgresql://:S3cr3t-Pa55-Qz@h/db"_s, u"postgresql://u:S3cr3t-Pa55-Qz@h:5432/"_s,
                      u"postgresql://u:S3cr3t-Pa55-Qz@h:99999/db"_s,
                      u"postgresql://u:S3cr3t-Pa55-Qz@h:5432/db?schema=a;drop"_s,
                      u"postgresql://u:S3cr3t-Pa55-Qz@h:5432/db?evil=1"_s,
                      u"postgresql://u:S3cr3t-Pa55-Qz@h:5432/db?sslmode=disable%20password=x"_s));

TEST(RefhostConnect, MissingFolderAndNonDatabaseFilesAreNamed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"no/such/folder"_s);
    AutomationError e = openError(u"sqlite:"_s + missing + u"/x.db"_s);
    EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
    EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();

    e = openError(u"sqlite:"_s + dir.path());
    EXPECT_TRUE(e.message().contains(u"folder"_s)) << e.message().toStdString();

    QFile junk(dir.filePath(u"junk.db"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    e = openError(u"sqlite:"_s + junk.fileName());
    EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
    EXPECT_TRUE(e.message().contains(junk.fileName())) << e.message().toStdString();
}

TEST(RefhostConnect, FileIsCreatedOnFirstUseInWalMode) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"new office.db"_s);
    ReferenceHost host(u"sqlite:"_s + file);
    EXPECT_TRUE(QFile::exists(file));
    QSqlQuery q(host.GetConnection());
    ASSERT_TRUE(q.exec(u"PRAGMA journal_mode"_s) && q.next());
    EXPECT_EQ(q.value(0).toString(), u"wal"_s);
    EXPECT_EQ(host.describe(), u"sqlite:"_s + file);
}

TEST(RefhostConnect, RefusedPortNamesTheServer) {
    const AutomationError e =
        openError(u"postgresql://postgres:S3cr3t-Pa55-Qz@127.0.0.1:1/vvtest?connect_timeout=5"_s);
    EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
    EXPECT_TRUE(e.message().contains(u"127.0.0.1:1"_s)) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(kSecret));
}

TEST(RefhostConnect, WrongPasswordIsNeverShown) {
    const QString server = qEnvironmentVariable("VIVAVAZURUV_TEST_PG_URL");
    if (server.isEmpty())
        GTEST_SKIP() << "VIVAVAZURUV_TEST_PG_URL is not set";
    QUrl url(server);
    const QString real = url.password();
    url.setPassword(kSecret);
    const AutomationError e = openError(url.toString());
    EXPECT_EQ(e.code(), ErrorCode::ConnectionError);
    EXPECT_FALSE(e.message().contains(kSecret)) << e.message().toStdString();
    if (!real.isEmpty()) {
        EXPECT_FALSE(e.message().contains(real));
    }
    EXPECT_TRUE(e.message().contains(url.host())) << e.message().toStdString();
    EXPECT_FALSE(ReferenceHost::redactUrl(url.toString()).contains(kSecret));
}

} // namespace
