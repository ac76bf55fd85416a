// SPDX-License-Identifier: MIT
// What cannot be opened is refused with one error that names it, what is wrong and what to do.
#include "ChildProcess.h"
#include "Files.h"
#include "HistorySchema.h"
#include "HistorySupport.h"
#include "RequireRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace HistorySupport;

class OpeningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void whatIsNotAHistoryIsRefused_data();
    void whatIsNotAHistoryIsRefused();
    void aFileCutShortIsRefusedOrItsQueryFails();
    void aNewerVersionIsRefusedWithBothNamed();
    void anOlderVersionIsBroughtForwardInPlace();
    void aFailedUpgradeLeavesTheDatabaseAsItWas();
    void anEmptyFileBecomesAHistory();
    void anotherUsersFileIsRefusedWithItsOwner();
    void aReadOnlyDiskCanBeReadAndIsNotWritten();
    void passwordsAreNotRepeated();

private:
    QString errorOf(const QString &database, bool writing);
    void make();
    bool sql(const QString &statement);
    QByteArray inProcess(const QStringList &command);

    std::unique_ptr<QTemporaryDir> folder;
    QString file;
};

void OpeningTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    file = folder->filePath("h.db");
}

QString OpeningTest::errorOf(const QString &database, bool writing)
{
    HistoryWriter writer(settings(database));
    HistoryReader reader;
    if (writing) {
        return writer.open() ? QString("opened") : writer.errorText();
    }
    return reader.open(database) ? QString("opened") : reader.errorText();
}

void OpeningTest::make()
{
    HistoryWriter writer(settings(file));
    QVERIFY2(writer.open(), qPrintable(writer.errorText()));
    const int series = writer.addSeries(numbers());
    for (qint64 time = 0; time < 1000; ++time) {
        writer.append(series, sample(time, time));
    }
}

bool OpeningTest::sql(const QString &statement)
{
    HistoryPlace place;
    QString error = HistoryPlace::parse(file, &place);
    const auto connection
        = HistoryConnection::open(place, HistoryConnection::Purpose::Writing, &error);
    return connection && connection->run(statement);
}

QByteArray OpeningTest::inProcess(const QStringList &command)
{
    ChildProcess process(command.first(), command.mid(1));
    process.run();
    return process.output().trimmed() + process.errors();
}

void OpeningTest::whatIsNotAHistoryIsRefused_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("writing");
    QTest::addColumn<QString>("reading");
    const QString text = "%1 is not a database; name another file (file is not a database)";
    const QString other = "%1 is a database of something else, not a history; name another";
    QTest::newRow("a folder") << "%1"
                              << "mkdir %1"
                              << "%1 is a folder; name a file in it"
                              << "%1 is a folder; name a file in it";
    QTest::newRow("text") << "%1"
                          << "seq 10000 > %1" << text << text;
    QTest::newRow("a pipe") << "%1"
                            << "mkfifo %1"
                            << "%1 is not a regular file; name another"
                            << "%1 is not a regular file; name another";
    QTest::newRow("another database") << "%1"
                                      << "sqlite3 %1 'CREATE TABLE about (x)'" << other << other;
    QTest::newRow("nothing") << "%1"
                             << "true"
                             << "opened"
                             << "%1 does not exist; check the path, or record something first";
    QTest::newRow("an empty file") << "%1"
                                   << "touch %1"
                                   << "opened"
                                   << "%1 is empty; record something first";
    QTest::newRow("no folder")
        << "%1/x/y"
        << "true"
        << "%1/x/y cannot be made: the folder %1/x does not exist; make it first"
        << "%1/x/y does not exist; check the path, or record something first";
    QTest::newRow("no name") << "sqlite:"
                             << "true"
                             << "no database is named; expected sqlite:FILE or "
                                "postgresql://user@host/database"
                             << "no database is named; expected sqlite:FILE or "
                                "postgresql://user@host/database";
    QTest::newRow("another server") << "mysql://x@h/d"
                                    << "true"
                                    << "\"mysql://x@h/d\" is not a place for a history; expected "
                                       "sqlite:FILE or postgresql://user@host/database"
                                    << "\"mysql://x@h/d\" is not a place for a history; expected "
                                       "sqlite:FILE or postgresql://user@host/database";
}

void OpeningTest::whatIsNotAHistoryIsRefused()
{
    QFETCH(QString, database);
    QFETCH(QString, command);
    QFETCH(QString, writing);
    QFETCH(QString, reading);
    const auto here = [this](const QString &text) { return QString(text).replace("%1", file); };
    QCOMPARE(QProcess::execute("sh", {"-c", here(command)}), 0);

    QCOMPARE(errorOf(here(database), false), here(reading));
    QCOMPARE(errorOf(here(database), true), here(writing));
}

void OpeningTest::aFileCutShortIsRefusedOrItsQueryFails()
{
    make();
    const qint64 whole = QFileInfo(file).size();
    for (const qint64 size : {whole / 2, qint64(4096), qint64(1000), qint64(50)}) {
        QVERIFY(QFile::resize(file, size));
        const QString error = errorOf(file, false);
        QVERIFY2(error.startsWith(file + " is damaged, or only half of it is there; move it away")
                     || error.startsWith(file + " is not a database; name another file"),
                 qPrintable(error));
        QCOMPARE(errorOf(file, true), error);
    }
}

void OpeningTest::aNewerVersionIsRefusedWithBothNamed()
{
    make();
    QVERIFY(sql("UPDATE about SET value = '7' WHERE name = 'version'"));
    const QString error = file
        + " was written by a newer version of this software: its format is 7, and this version "
          "knows up to 1; update this software";
    QCOMPARE(errorOf(file, false), error);
    QCOMPARE(errorOf(file, true), error);
}

void OpeningTest::anOlderVersionIsBroughtForwardInPlace()
{
    make();
    HistoryPlace place;
    QString error = HistoryPlace::parse(file, &place);
    const auto connection
        = HistoryConnection::open(place, HistoryConnection::Purpose::Writing, &error);
    QVERIFY2(connection, qPrintable(error));
    const auto step = [](const QString &statement) {
        return [statement](HistoryConnection &database) { return database.run(statement); };
    };
    QCOMPARE(HistorySchema::prepare(*connection,
                                    {step("ALTER TABLE series ADD COLUMN colour TEXT"),
                                     step("UPDATE series SET colour = 'red'")}),
             QString());
    QVector<QVariant> row;
    QVERIFY(connection->run("SELECT colour, value FROM series, about WHERE name = 'version'", {},
                            &row));
    QCOMPARE(row, (QVector<QVariant>{"red", "3"}));
}

void OpeningTest::aFailedUpgradeLeavesTheDatabaseAsItWas()
{
    make();
    HistoryPlace place;
    QString error = HistoryPlace::parse(file, &place);
    {
        const auto connection
            = HistoryConnection::open(place, HistoryConnection::Purpose::Writing, &error);
        QVERIFY2(connection, qPrintable(error));
        const QString problem = HistorySchema::prepare(
            *connection,
            {[](HistoryConnection &database) { return database.run("DROP TABLE samples"); },
             [](HistoryConnection &database) { return database.run("DROP TABLE nonesuch"); }});
        QVERIFY2(problem.startsWith("could not be brought from format 1 to 3, and is as it was: it "
                                    "failed: no such table: nonesuch"),
                 qPrintable(problem));
    }
    QCOMPARE(stored(file, numbers().selector).size(), 1000);
}

void OpeningTest::anEmptyFileBecomesAHistory()
{
    QVERIFY(writeFile(file, {}));
    make();
    QCOMPARE(stored(file, numbers().selector).size(), 1000);
}

void OpeningTest::anotherUsersFileIsRefusedWithItsOwner()
{
    REQUIRE_ROOT();
    make();
    QVERIFY(QFile::setPermissions(folder->path(), QFile::Permissions(0x7055)));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray name = file.toLocal8Bit();
    const QByteArray why
        = ": Permission denied; it belongs to root (user id 0), and this process runs "
          "as user id 65534: run it as that user, or change owner or permissions";
    QCOMPARE(inProcess({HISTORY_PROCESS, "--user", "65534:65534", "open-reading", file}),
             name + " cannot be read" + why);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QCOMPARE(inProcess({HISTORY_PROCESS, "--user", "65534:65534", "open-reading", file}),
             QByteArray("open"));
    QCOMPARE(inProcess({HISTORY_PROCESS, "--user", "65534:65534", "open-writing", file}),
             name + " cannot be written" + why);
    QCOMPARE(inProcess({HISTORY_PROCESS, "--user", "65534:65534", "open-writing", file + "2"}),
             name + "2 needs other files beside it, but its folder cannot be written" + why);
}

void OpeningTest::aReadOnlyDiskCanBeReadAndIsNotWritten()
{
    REQUIRE_ROOT_TO("mount a file system");
    make();
    const QString inside = "mount -t tmpfs tmpfs /mnt && cp " + file
        + " /mnt/h.db && "
          "mount -o remount,ro /mnt && exec \"$0\" \"$@\"";
    const auto run = [&](const QString &how) {
        return inProcess(
            {"unshare", "--mount", "sh", "-c", inside, HISTORY_PROCESS, how, "/mnt/h.db"});
    };
    QCOMPARE(run("open-reading"), QByteArray("open"));
    QCOMPARE(run("open-writing"),
             QByteArray("/mnt/h.db lies on a file system that is mounted read-only; choose another "
                        "place or mount it for writing"));
}

void OpeningTest::passwordsAreNotRepeated()
{
    const QString error = errorOf("postgresql://me:secret@localhost:1/db?host=/nonesuch", false);
    QVERIFY2(error.contains("cannot be reached") && !error.contains("secret"), qPrintable(error));
    const QString named = errorOf("mysql://me:secret@localhost/db", false);
    QVERIFY2(!named.contains("secret"), qPrintable(named));
}

QTEST_GUILESS_MAIN(OpeningTest)

#include "OpeningTest.moc"
