// The services file under the variables: what the window and the command line take as their services.
#include "net/ServiceAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const char *const variables[] = {"PARCELBOOK_TRACKING_URL", "PARCELBOOK_ACCOUNT_ID", "PARCELBOOK_SITE_URL",
                                 "PARCELBOOK_SMTP_USER"};

int unixMode(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

} // namespace

class ServicesFileTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void resolved_data();
    void resolved();
};

void ServicesFileTest::init() {
    for (const char *name : variables) {
        qunsetenv(name);
    }
}

void ServicesFileTest::resolved_data() {
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<bool>("writtenByTheDialog");
    QTest::addColumn<QStringList>("set"); // NAME=value
    QTest::addColumn<QString>("tracking");
    QTest::addColumn<QString>("accountId");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("smtpUser");

    const QByteArray partial = "[tracking]\naddress=http://127.0.0.1:8080/\n";
    const QByteArray full = "[tracking]\naddress=http://127.0.0.1:8080\naccount_id=42\naccount_key=k\n"
                            "second_key=s\n[addresses]\nsite=http://127.0.0.1:8081\n"
                            "[mail]\nsmtp_url=smtp://127.0.0.1:2525\nfrom=a@b.test\nuser=me\npassword=pw\n";
    QTest::newRow("missing file: no address, the built-in account")
        << QByteArray() << false << QStringList() << QString() << QStringLiteral("271828") << QString()
        << QString();
    QTest::newRow("partial file: the rest empty or built in")
        << partial << false << QStringList() << QStringLiteral("http://127.0.0.1:8080")
        << QStringLiteral("271828") << QString() << QString();
    QTest::newRow("full file") << full << false << QStringList() << QStringLiteral("http://127.0.0.1:8080")
                               << QStringLiteral("42") << QStringLiteral("http://127.0.0.1:8081")
                               << QStringLiteral("me");
    QTest::newRow("variables over the file")
        << full << false
        << QStringList({QStringLiteral("PARCELBOOK_TRACKING_URL=http://127.0.0.1:9/"),
                        QStringLiteral("PARCELBOOK_ACCOUNT_ID=7"),
                        QStringLiteral("PARCELBOOK_SMTP_USER=you")})
        << QStringLiteral("http://127.0.0.1:9") << QStringLiteral("7")
        << QStringLiteral("http://127.0.0.1:8081") << QStringLiteral("you");
    QTest::newRow("written by the dialog")
        << full << true << QStringList() << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("42")
        << QStringLiteral("http://127.0.0.1:8081") << QStringLiteral("me");
}

void ServicesFileTest::resolved() {
    QFETCH(QByteArray, file);
    QFETCH(bool, writtenByTheDialog);
    QFETCH(QStringList, set);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A relative XDG_CONFIG_HOME is not a place: the file is looked for below the home folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const QString path = servicesfile::location();
    QCOMPARE(path, home.path() + QStringLiteral("/.config/parcelbook/services.conf"));
    // The dialog's file is written from what another file held, into a folder that does not exist yet.
    const QString rawPath = writtenByTheDialog ? home.filePath(QStringLiteral("typed.conf")) : path;
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(rawPath).absolutePath()));
        QFile raw(rawPath);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(file);
    }
    if (writtenByTheDialog) {
        QCOMPARE(servicesfile::write(path, servicesfile::read(rawPath)), QString());
        QCOMPARE(unixMode(path), 0600);
        QCOMPARE(unixMode(QFileInfo(path).absolutePath()), 0700);
        QCOMPARE(servicesfile::read(path).mail.password, QStringLiteral("pw"));
    }
    for (const QString &assignment : set) {
        qputenv(assignment.section(QLatin1Char('='), 0, 0).toLatin1(),
                assignment.section(QLatin1Char('='), 1).toUtf8());
    }
    const ServiceSettings settings = servicesfile::configured();
    QTEST(settings.addresses.tracking.address, "tracking");
    QTEST(settings.addresses.tracking.accountId, "accountId");
    QTEST(settings.addresses.site, "site");
    QTEST(settings.mail.user, "smtpUser");
    QVERIFY(settings.addresses.recognition.isEmpty());
    QCOMPARE(ServiceAddresses::configured().tracking.address, settings.addresses.tracking.address);
}

QTEST_GUILESS_MAIN(ServicesFileTest)
#include "tst_servicesfile.moc"
