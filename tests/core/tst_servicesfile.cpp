// The services file under the variables: what the window and the command line take as their services.
#include "net/ServiceAddresses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const variables[] = {"PARCELBOOK_TRACKING_URL", "PARCELBOOK_ACCOUNT_ID", "PARCELBOOK_SITE_URL",
                                 "PARCELBOOK_SMTP_USER",    "PARCELBOOK_SMTP_URL",   "PARCELBOOK_PROBE_URL"};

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
    void addressesOfTheirKindOnly_data();
    void addressesOfTheirKindOnly();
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

    const QByteArray partial = "[tracking]\naddress=http://127.0.0.1:8080/\n";
    const QByteArray full = "[tracking]\naddress=http://127.0.0.1:8080\naccount_id=42\naccount_key=k\n"
                            "second_key=s\n[addresses]\nsite=http://127.0.0.1:8081\n"
                            "[mail]\nsmtp_url=smtp://127.0.0.1:2525\nfrom=a@b.test\nuser=me\n"
                            "password=\"@@ p\\t,w;\\\"q\\\"\\\\中\"  ; as the settings format quotes it\n";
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
    QVERIFY(settings.addresses.recognition.isEmpty());
    QCOMPARE(ServiceAddresses::configured().tracking.address, settings.addresses.tracking.address);
}

void ServicesFileTest::addressesOfTheirKindOnly_data() {
    QTest::addColumn<QByteArray>("fileLine"); // the address's section and key in the file
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("inFile"); // else in the variable
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problem"); // empty: taken as it is
    const std::pair<const char *, const char *> tracking{"[tracking]\naddress=", "PARCELBOOK_TRACKING_URL"};
    const std::pair<const char *, const char *> mail{"[mail]\nsmtp_url=", "PARCELBOOK_SMTP_URL"};
    const std::pair<const char *, const char *> probe{"[addresses]\nprobe=", "PARCELBOOK_PROBE_URL"};
    const QString web = QStringLiteral("只接受 http:// 或 https:// 开头的网址");
    const QString smtp = QStringLiteral("只接受 smtp:// 或 smtps:// 开头的地址");
    const struct {
        std::pair<const char *, const char *> field;
        const char *address;
        QString problem;
    } table[] = {
        {tracking, "http://127.0.0.1:8080", {}},
        {tracking, "HTTPS://example.test/api", {}},
        {tracking, "file:///etc/passwd", web},
        {tracking, "ftp://example.test", web},
        {tracking, "127.0.0.1:8080", web},
        {tracking, "http:///nohost", QStringLiteral("地址中缺少服务器名")},
        {probe, "file:///tmp/probe", web},
        {mail, "smtp://127.0.0.1:2525", {}},
        {mail, "smtps://mail.example.test", {}},
        {mail, "http://127.0.0.1:8080/", smtp},
        {mail, "file:///tmp/out.eml", smtp},
        {mail, "https://mail.example.test", smtp},
    };
    for (const auto &row : table) {
        for (const bool inFile : {true, false}) {
            QTest::addRow("%s in the %s", row.address, inFile ? "file" : "variable")
                << QByteArray(row.field.first) << QByteArray(row.field.second) << inFile
                << QString::fromLatin1(row.address) << row.problem;
        }
    }
}

void ServicesFileTest::addressesOfTheirKindOnly() {
    QFETCH(QByteArray, fileLine);
    QFETCH(QByteArray, variable);
    QFETCH(bool, inFile);
    QFETCH(QString, address);
    QFETCH(QString, problem);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString path = servicesfile::location();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileLine + (inFile ? address.toUtf8() : QByteArray()) + '\n');
    file.close();
    if (!inFile) {
        qputenv(variable.constData(), address.toUtf8());
    }
    const bool isMail = variable == "PARCELBOOK_SMTP_URL";
    QCOMPARE(addressProblem(address, isMail ? AddressKind::Mail : AddressKind::Web), problem);
    const ServiceSettings settings = servicesfile::configured();
    const QString taken = isMail                                  ? settings.mail.smtpUrl
                          : variable == "PARCELBOOK_TRACKING_URL" ? settings.addresses.tracking.address
                                                                  : settings.addresses.probe;
    if (problem.isEmpty()) {
        QCOMPARE(taken, address);
        QVERIFY(settings.addresses.problems.isEmpty());
        return;
    }
    // Set aside, and said where it came from, without the address itself.
    QVERIFY(taken.isEmpty());
    QCOMPARE(settings.addresses.problems.size(), 1);
    const QString said = settings.addresses.problems.first();
    QVERIFY2(said.startsWith(inFile ? QStringLiteral("查询服务文件中的 ") : QStringLiteral("环境变量 ")),
             qPrintable(said));
    QVERIFY2(said.contains(problem) && !said.contains(address), qPrintable(said));
    if (variable == "PARCELBOOK_TRACKING_URL") {
        QCOMPARE(settings.addresses.tracking.problem, said);
        QCOMPARE(servicesfile::trackingMissingText(), said);
    }
}

void ServicesFileTest::onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // empty: read
    QTest::addColumn<bool>("writable");
    QTest::newRow("regular") << "regular" << QString() << true;
    QTest::newRow("pipe") << "pipe" << QStringLiteral("是管道,不是普通文件") << false;
    QTest::newRow("link to a pipe") << "link to pipe" << QStringLiteral("是符号链接,不是普通文件") << false;
    QTest::newRow("link to a regular file")
        << "link to regular" << QStringLiteral("是符号链接,不是普通文件") << false;
    QTest::newRow("folder") << "folder" << QStringLiteral("是文件夹,不是普通文件") << false;
    // As root every file is readable: a path through a file is unreadable for everyone.
    QTest::newRow("unreadable") << "under a file" << QStringLiteral("无法读取:路径中有一项不是文件夹")
                                << false;
    QTest::newRow("binary garbage") << "binary" << QStringLiteral("不是文本文件") << true;
    QTest::newRow("text garbage") << "text" << QStringLiteral("第 2 行无法识别") << true;
    QTest::newRow("far too large") << "large" << QStringLiteral("过大(超过 64 KB)") << true;
}

void ServicesFileTest::onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QFETCH(bool, writable);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString path = servicesfile::location();
    const QString folder = QFileInfo(path).absolutePath();
    const QString aside = home.filePath(QStringLiteral("aside"));
    const QByteArray good = "[tracking]\naddress=http://127.0.0.1:8080\n";
    const auto fileWith = [](const QString &name, const QByteArray &bytes) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(kind == QStringLiteral("under a file") ? fileWith(folder, good) : QDir().mkpath(folder));
    const QByteArray target = QFile::encodeName(kind.startsWith(QStringLiteral("link")) ? aside : path);
    if (kind.endsWith(QStringLiteral("pipe"))) {
        QCOMPARE(::mkfifo(target.constData(), 0600), 0);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind != QStringLiteral("under a file")) {
        const QByteArray bytes = kind == QStringLiteral("binary")  ? QByteArray("\x1f\x8b\x08\0\xff\xfe", 6)
                                 : kind == QStringLiteral("text")  ? "[tracking]\nthis is no setting\n"
                                 : kind == QStringLiteral("large") ? good + QByteArray(65 * 1024, ';')
                                                                   : good;
        QVERIFY(fileWith(QString::fromUtf8(target), bytes));
    }
    if (kind.startsWith(QStringLiteral("link"))) {
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(path).constData()), 0);
    }

    // A pipe with no writer is said at once, not waited on.
    QElapsedTimer clock;
    clock.start();
    const ServiceSettings read = servicesfile::read(path);
    const ServiceSettings settings = servicesfile::configured();
    QVERIFY(clock.elapsed() < 1000);
    if (said.isEmpty()) {
        QCOMPARE(read.addresses.tracking.address, QStringLiteral("http://127.0.0.1:8080"));
        QVERIFY(settings.addresses.problems.isEmpty());
    } else {
        // Named with the file, and the tracking service is unset for that reason, not for want of one.
        QVERIFY(read.addresses.tracking.address.isEmpty());
        const QString expected = QStringLiteral("查询服务文件“%1”%2,已忽略其中的设置").arg(path, said);
        QCOMPARE(read.addresses.problems, QStringList{expected});
        QCOMPARE(settings.addresses.problems, QStringList{expected});
        QCOMPARE(servicesfile::trackingMissingText(), expected);
    }

    // Saving writes a regular file in its place, or refuses without touching what is there.
    ServiceSettings typed;
    typed.addresses.tracking.address = QStringLiteral("http://127.0.0.1:9090");
    clock.restart();
    const QString failure = servicesfile::write(path, typed);
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(failure.isEmpty(), writable);
    QCOMPARE(servicesfile::read(path).addresses.tracking.address,
             writable ? QStringLiteral("http://127.0.0.1:9090") : QString());
    if (kind == QStringLiteral("link to regular")) {
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), good);
    }
}

QTEST_GUILESS_MAIN(ServicesFileTest)
#include "tst_servicesfile.moc"
