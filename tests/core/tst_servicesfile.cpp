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
                                 "PARCELBOOK_SMTP_USER", "PARCELBOOK_SMTP_URL"};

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
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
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
    QTest::addColumn<QString>("said"); // the addresses set aside, one line each

    const QByteArray partial = "[tracking]\naddress=http://127.0.0.1:8080/\n";
    const QByteArray full = "[tracking]\naddress=http://127.0.0.1:8080\naccount_id=42\naccount_key=k\n"
                            "second_key=s\n[addresses]\nsite=http://127.0.0.1:8081\n"
                            "[mail]\nsmtp_url=smtp://127.0.0.1:2525\nfrom=a@b.test\nuser=me\n"
                            "password=\"@@ p\\t,w;\\\"q\\\"\\\\中\"  ; as the settings format quotes it\n";
    QTest::newRow("missing file: no address, the built-in account")
        << QByteArray() << false << QStringList() << QString() << QStringLiteral("271828") << QString()
        << QString() << QString();
    QTest::newRow("partial file: the rest empty or built in")
        << partial << false << QStringList() << QStringLiteral("http://127.0.0.1:8080")
        << QStringLiteral("271828") << QString() << QString() << QString();
    QTest::newRow("full file") << full << false << QStringList() << QStringLiteral("http://127.0.0.1:8080")
                               << QStringLiteral("42") << QStringLiteral("http://127.0.0.1:8081")
                               << QStringLiteral("me") << QString();
    QTest::newRow("variables over the file")
        << full << false
        << QStringList({QStringLiteral("PARCELBOOK_TRACKING_URL=http://127.0.0.1:9/"),
                        QStringLiteral("PARCELBOOK_ACCOUNT_ID=7"),
                        QStringLiteral("PARCELBOOK_SMTP_USER=you")})
        << QStringLiteral("http://127.0.0.1:9") << QStringLiteral("7")
        << QStringLiteral("http://127.0.0.1:8081") << QStringLiteral("you") << QString();
    QTest::newRow("written by the dialog")
        << full << true << QStringList() << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("42")
        << QStringLiteral("http://127.0.0.1:8081") << QStringLiteral("me") << QString();
    // Only web addresses for the services and SMTP for the mail, whether the file or a variable says so;
    // a variable of the wrong kind leaves the file's value.
    const QString web = QStringLiteral(" 只接受 http:// 或 https:// 开头的网址,已忽略");
    const QString smtp = QStringLiteral(" 只接受 smtp:// 或 smtps:// 开头的地址,已忽略");
    QTest::newRow("addresses of another kind in the file")
        << QByteArray("[tracking]\naddress=file:///etc/passwd\n[addresses]\nsite=http:///x\n[mail]\n"
                      "smtp_url=http://127.0.0.1:8080\n")
        << false << QStringList() << QString() << QStringLiteral("271828") << QString() << QString()
        << QStringLiteral("查询服务文件中的 tracking/address") + web +
               QStringLiteral("\n查询服务文件中的 addresses/site 地址中缺少服务器名,已忽略") +
               QStringLiteral("\n查询服务文件中的 mail/smtp_url") + smtp;
    QTest::newRow("addresses of another kind in the variables")
        << partial << false
        << QStringList({QStringLiteral("PARCELBOOK_TRACKING_URL=file:///etc/passwd"),
                        QStringLiteral("PARCELBOOK_SMTP_URL=file:///tmp/mail.eml")})
        << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("271828") << QString() << QString()
        << QStringLiteral("环境变量 PARCELBOOK_TRACKING_URL") + web +
               QStringLiteral("\n环境变量 PARCELBOOK_SMTP_URL") + smtp;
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
        QVERIFY(servicesfile::write(path, servicesfile::read(rawPath)));
        QCOMPARE(unixMode(path), 0600);
        QCOMPARE(unixMode(QFileInfo(path).absolutePath()), 0700);
        QCOMPARE(servicesfile::read(path).mail.password, QStringLiteral("@ p\t,w;\"q\"\\中"));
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
    QTEST(settings.addresses.problems.join(QLatin1Char('\n')), "said");
    QVERIFY(settings.addresses.recognition.isEmpty());
    QCOMPARE(ServiceAddresses::configured().tracking.address, settings.addresses.tracking.address);
}

void ServicesFileTest::onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // empty: read
    QTest::newRow("regular") << "regular" << QString();
    QTest::newRow("missing") << "missing" << QString();
    QTest::newRow("pipe") << "pipe" << QStringLiteral("是管道,不是普通文件");
    QTest::newRow("link to a pipe") << "link pipe" << QStringLiteral("是符号链接,不是普通文件");
    QTest::newRow("link to a regular file") << "link file" << QStringLiteral("是符号链接,不是普通文件");
    QTest::newRow("folder") << "folder" << QStringLiteral("是文件夹,不是普通文件");
    // Root reads every file, but no one reads through a file.
    QTest::newRow("unreadable") << "under a file" << QStringLiteral("无法读取:路径中有一项不是文件夹");
    QTest::newRow("garbage") << "garbage" << QStringLiteral("第 2 行无法识别");
}

void ServicesFileTest::onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString path = servicesfile::location();
    const QString target =
        kind.startsWith(QStringLiteral("link")) ? home.filePath(QStringLiteral("t")) : path;
    const QByteArray good = kind == QStringLiteral("garbage") ? "[tracking]\nno setting\n"
                                                              : "[tracking]\naddress=http://127.0.0.1:8080\n";
    QFile file(kind == QStringLiteral("under a file") ? QFileInfo(path).path() : target);
    QVERIFY(kind == QStringLiteral("under a file") || QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(kind == QStringLiteral("missing") ||
            (kind.endsWith(QStringLiteral("pipe"))
                 ? ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0
             : kind == QStringLiteral("folder")
                 ? QDir().mkdir(path)
                 : file.open(QIODevice::WriteOnly) && file.write(good) == good.size()));
    file.close();
    QVERIFY(target == path || QFile::link(target, path));

    // Said at once, a pipe with no writer too, naming the file: the tracking service is unset for that.
    const QString why = QStringLiteral("查询服务文件“%1”%2,已忽略其中的设置").arg(path, said);
    QCOMPARE(servicesfile::configured().addresses.problems,
             said.isEmpty() ? QStringList() : QStringList{why});

    // Saving puts a regular file in its place, or refuses and leaves what is there as it was.
    ServiceSettings typed;
    typed.addresses.tracking.address = QStringLiteral("http://127.0.0.1:9090");
    const bool writable = said.isEmpty() || kind == QStringLiteral("garbage");
    QCOMPARE(bool(servicesfile::write(path, typed)), writable);
    QCOMPARE(servicesfile::read(path).addresses.tracking.address,
             writable ? typed.addresses.tracking.address : QString());
    QVERIFY(kind != QStringLiteral("link file") ||
            (file.open(QIODevice::ReadOnly) && file.readAll() == good));
}

QTEST_GUILESS_MAIN(ServicesFileTest)
#include "tst_servicesfile.moc"
