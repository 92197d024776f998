/*
 * Registers a component library through a separate registrar process, then creates its controls by
 * name and checks them, their failures and the registry file between the two. A program identifier
 * leads to a class identifier in the file, that leads to a library path, and the library makes the
 * widget. The tests share this one file, so init() removes it before each of them and a test that
 * needs controls registers the library first. The failure tests change entries after registering
 * and look for the reason in the error text. The library's exported functions are also called
 * directly, without ControlHost.
 */
#include "widgets/ControlHost.h"

#include "Fakes.h"
#include "FakesControls.h"
#include "TestData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QWidget>
#include <QtTest>

#include <cstdint>
#include <memory>

#include <sys/stat.h>

namespace {
// Gives the registrar's exit code, or -1 when it could not start, crashed or ran longer than 60
// seconds. The tests expect exactly 0 or 1, so a hang or a crash cannot pass for an ordinary
// refusal.
int RunRegistrar(const QStringList& arguments) {
    QProcess process;
    // The registrar's own messages go to the test's output, where they help to explain an
    // unexpected exit code.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(ORVREGSVR_BINARY), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Sends a press and a release straight to the widget, so it need not be shown or active. The
// release names the left button as its cause but lists no button as still held, as a real release
// does.
void LeftClick(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Gives null both when the library cannot be loaded and when it has no such symbol. The address
// stays valid after return because destroying a QLibrary does not unload the library.
template <class F> F Resolve(const char* name) {
    QLibrary library(QStringLiteral(ORVBUTTON_LIBRARY));
    return library.load() ? reinterpret_cast<F>(library.resolve(name)) : nullptr;
}

const QString kLibrary = QStringLiteral(ORVBUTTON_LIBRARY);

// The owner, group and other bits of a mode, without what they mean for the user running the test.
constexpr QFile::Permissions kModeBits(0x7077);
} // namespace

class TestControlHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The path is checked before the removal: when the check fails, QVERIFY returns at once and
    // nothing is deleted. The result of the removal is not looked at, as there may be no file yet.
    void init() {
        QVERIFY(ControlHost::RegistryPath().startsWith(qEnvironmentVariable("QUILLON_TEST_HOME")));
        QFile::remove(ControlHost::RegistryPath());
    }

    void unregisteredCreationFails() {
        QString error;
        QWidget parent;
        QCOMPARE(ControlHost::CreateControl(QStringLiteral("OrvButton.xpcmdbutton"), &parent, &error),
                 nullptr);
        QVERIFY(error.contains(QStringLiteral("OrvButton.xpcmdbutton")));
        QVERIFY(error.contains(QStringLiteral("没有注册")));
        // A failed creation must not leave a half-made widget behind in the parent.
        QVERIFY(parent.children().isEmpty());
    }

    void registerCreateUnregister_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("className");
        QTest::newRow("command button") << "OrvButton.xpcmdbutton"
                                        << "xpcmdbutton";
        QTest::newRow("check box") << "OrvButton.xpcheckbox"
                                   << "xpcheckbox";
        QTest::newRow("option button") << "OrvButton.xpradiobutton"
                                       << "xpradiobutton";
        // The identifier is matched without regard to case, yet the widget reports the class name
        // in the library's own spelling.
        QTest::newRow("case does not matter") << "orvbutton.XPCMDBUTTON"
                                              << "xpcmdbutton";
    }
    // Goes through the whole cycle for one control. The registrar is another process, so its
    // changes reach ControlHost through the file alone; the last creation shows that an entry read
    // earlier is not used once it has been unregistered.
    void registerCreateUnregister() {
        QFETCH(QString, progId);
        QFETCH(QString, className);
        QCOMPARE(RunRegistrar({QStringLiteral("-s"), kLibrary}), 0);
        QVERIFY(QFile::exists(ControlHost::RegistryPath()));

        QWidget window;
        QString error;
        QWidget* control = ControlHost::CreateControl(progId, &window, &error);
        QVERIFY2(control != nullptr, qPrintable(error));
        QCOMPARE(control->parent(), &window);
        // The control's class lives in a library loaded at run time, so the test knows it by its
        // meta-object and drives it through property and event names.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        QFont font(QStringLiteral("Serif"), 16);
        // setProperty() returns false for a property the class does not declare, even though it
        // then stores the value as a dynamic one. These checks therefore prove that Caption and
        // Font are declared.
        QVERIFY(control->setProperty("Caption", QStringLiteral("立即执行")));
        QVERIFY(control->setProperty("Font", font));
        QCOMPARE(control->property("Caption").toString(), QStringLiteral("立即执行"));
        QCOMPARE(control->property("Font").value<QFont>(), font);
        // The size makes sure that the point (5, 5) used by LeftClick() lies inside the control.
        control->resize(80, 24);
        int clicks = 0;
        QVERIFY(ControlHost::ConnectEvent(control, "Click", &window, [&] { ++clicks; }));
        LeftClick(control);
        QCOMPARE(clicks, 1);

        QCOMPARE(RunRegistrar({QStringLiteral("-u"), QStringLiteral("-s"), kLibrary}), 0);
        // The control made earlier still exists in the window; what must fail now is a new
        // creation.
        QCOMPARE(ControlHost::CreateControl(progId, &window, &error), nullptr);
        QVERIFY(error.contains(QStringLiteral("没有注册")));
    }

    void commandButtonHelper() {
        QVERIFY(RegisterOrvButtonForTest());
        QWidget window;
        QFont font(QStringLiteral("Serif"), 19);
        window.setFont(font);
        QWidget* button = ControlHost::CreateCommandButton(QStringLiteral("取消"), &window);
        QVERIFY(button != nullptr);
        QCOMPARE(button->property("Caption").toString(), QStringLiteral("取消"));
        // The button was given no font of its own: the 19 points come from the window, whose font
        // must be set before the button is made.
        QCOMPARE(button->property("Font").value<QFont>().pointSize(), 19);
        // The handler takes no arguments, so an event that carries some is turned down just like
        // an unknown one, with false as the result.
        QVERIFY(!ControlHost::ConnectEvent(button, "NoSuchEvent", &window, [] {}));
        QVERIFY(!ControlHost::ConnectEvent(button, "MouseDown", &window, [] {})); // has arguments
        QVERIFY(ControlHost::ConnectEvent(button, "MouseOut", &window, [] {}));
    }

    void creationFailures_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("library"); // written into the registry; empty: as registered
        QTest::addColumn<QString>("expected");
        // The library column stays empty, so the registration is left whole and the lookup of the
        // identifier is what fails.
        QTest::newRow("unknown identifier") << "OrvButton.xpslider" << QString() << "没有注册";
        QTest::newRow("library gone") << "OrvButton.xpcmdbutton"
                                      << "/nonexistent/libOrvButton.so"
                                      << "不存在";
        // TEXTFILE is a mark, replaced in the test by the path of a temporary text file, which is
        // not known while the table is built.
        QTest::newRow("not a library") << "OrvButton.xpcheckbox"
                                       << "TEXTFILE"
                                       << "无法加载";
    }
    // With a library given, the entry of the identifier's class is pointed at it before the
    // creation; without one, the creation runs on the registry as registered.
    void creationFailures() {
        QFETCH(QString, progId);
        QFETCH(QString, library);
        QFETCH(QString, expected);
        QVERIFY(RegisterOrvButtonForTest());
        if (!library.isEmpty()) {
            // The folder has to outlive the creation below. If it were deleted sooner, the text
            // file would be gone and the error would be about a missing library instead of one
            // that cannot be loaded.
            QTemporaryDir dir;
            if (library == QLatin1String("TEXTFILE")) {
                library = dir.filePath(QStringLiteral("libFake.so"));
                // The file closes at the end of this block, so its text is on disk before the
                // library is tried.
                QFile file(library);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a shared library\n");
            }
            QSettings registry(ControlHost::RegistryPath(), QSettings::IniFormat);
            // QSettings takes the part before the first slash as the section, so this reads the
            // identifier's entry in [ProgID].
            const QString clsid = registry.value(QStringLiteral("ProgID/") + progId).toString();
            QVERIFY(!clsid.isEmpty());
            registry.setValue(QStringLiteral("CLSID/%1/InprocServer").arg(clsid), library);
            // Writes the change to disk now. Left to the destructor, it would come after the
            // creation, which would still find the old library.
            registry.sync();
            QString error;
            QCOMPARE(ControlHost::CreateControl(progId, nullptr, &error), nullptr);
            QVERIFY2(error.contains(expected), qPrintable(error));
            // The message must also name what failed, by identifier or by path.
            QVERIFY(error.contains(progId) || error.contains(library));
            return;
        }
        QString error;
        QCOMPARE(ControlHost::CreateControl(progId, nullptr, &error), nullptr);
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(error.contains(progId));
    }

    // The start-up check makes no control, yet finds what keeps one from being made: a library gone or
    // broken, a class the library does not provide.
    void checkFindsWhatCreationWouldFail_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("library"); // written into the registry; empty: as registered
        QTest::addColumn<QString>("clsid");   // written into the registry; empty: as registered
        QTest::addColumn<QString>("expected");
        QTest::newRow("library gone") << "OrvButton.xpcmdbutton"
                                      << "/nonexistent/libOrvButton.so" << QString() << "不存在";
        QTest::newRow("not a library") << "OrvButton.xpradiobutton"
                                       << "TEXTFILE" << QString() << "无法加载";
        // The library stays the registered one, but the identifier is led to a class that the
        // library does not have. Loading works and the request for the class fails.
        QTest::newRow("class not provided")
            << "OrvButton.xpcheckbox" << QString() << "{00000000-0000-0000-0000-000000000000}"
            << "不提供控件";
    }
    // Breaks one part of a good registration, then compares what the check says with what a real
    // creation says.
    void checkFindsWhatCreationWouldFail() {
        QFETCH(QString, progId);
        QFETCH(QString, library);
        QFETCH(QString, clsid);
        QFETCH(QString, expected);
        QVERIFY(RegisterOrvButtonForTest());
        QString error;
        // The check passes on the untouched registration first, so the failure further down comes
        // from the changed entry.
        QVERIFY2(ControlHost::CheckControls(&error), qPrintable(error));
        // Declared outside the block below because the text file must still exist for both the
        // check and the creation.
        QTemporaryDir dir;
        {
            QSettings registry(ControlHost::RegistryPath(), QSettings::IniFormat);
            const QString registered = registry.value(QStringLiteral("ProgID/") + progId).toString();
            QVERIFY(!registered.isEmpty());
            if (library == QLatin1String("TEXTFILE")) {
                library = dir.filePath(QStringLiteral("libFake.so"));
                QFile file(library);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("not a shared library\n");
            }
            // Empty columns take the registered values. For "class not provided" this writes the
            // registered path again under the new class identifier, so the missing class is the
            // one thing wrong.
            if (library.isEmpty())
                library = registry.value(QStringLiteral("CLSID/%1/InprocServer").arg(registered)).toString();
            if (clsid.isEmpty())
                clsid = registered;
            registry.setValue(QStringLiteral("ProgID/") + progId, clsid);
            registry.setValue(QStringLiteral("CLSID/%1/InprocServer").arg(clsid), library);
            registry.sync();
        }
        QVERIFY(!ControlHost::CheckControls(&error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QString creationError;
        QCOMPARE(ControlHost::CreateControl(progId, nullptr, &creationError), nullptr);
        // Both ways must word the failure alike, so the start-up message tells exactly what a
        // creation would have reported.
        QCOMPARE(creationError, error);
    }

    // Calls the exported functions as a COM host would and follows the library's count of live
    // objects from 0 to 1 and back.
    void entryPointsAnswerLikeAComponentLibrary() {
        using GetClassObject = std::int32_t (*)(const char*, const char*, void**);
        using NoArgs = std::int32_t (*)();
        auto getClassObject = Resolve<GetClassObject>("DllGetClassObject");
        auto canUnloadNow = Resolve<NoArgs>("DllCanUnloadNow");
        QVERIFY(getClassObject != nullptr && canUnloadNow != nullptr);
        QVERIFY(Resolve<NoArgs>("DllRegisterServer") != nullptr);
        QVERIFY(Resolve<NoArgs>("DllUnregisterServer") != nullptr);

        // Starts as a non-null value, so the null found after the failed call must have been
        // written by the function.
        void* object = reinterpret_cast<void*>(1);
        // The three codes are COM's for a class not available, an interface not supported and a
        // null pointer. Their top bit is set, so they are negative as std::int32_t, hence the
        // conversion from unsigned.
        QCOMPARE(getClassObject("{00000000-0000-0000-0000-000000000000}", "IClassFactory", &object),
                 std::int32_t(0x80040111u));
        QCOMPARE(object, nullptr);
        QCOMPARE(getClassObject("{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1}", "IDispatch", &object),
                 std::int32_t(0x80004002u));
        QCOMPARE(getClassObject("{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1}", "IClassFactory", nullptr),
                 std::int32_t(0x80004003u));
        // 0 means that the library may be unloaded: the refused requests above left nothing
        // counted.
        QCOMPARE(canUnloadNow(), 0);

        // The same class identifier in lower case is accepted.
        QCOMPARE(getClassObject("{4d2f6a31-8c0b-4e57-9a1d-2b7e5c90f1a1}", "IClassFactory", &object), 0);
        // The caller owns the factory. The cast from void* is right only because the library hands
        // the object out as a QObject pointer.
        std::unique_ptr<QObject> factory(static_cast<QObject*>(object));
        QCOMPARE(canUnloadNow(), 1); // a factory is alive
        QWidget* control = nullptr;
        // The factory's class is not known here, so its method is called by name. With a null
        // parent the control belongs to the caller, which deletes it below.
        QVERIFY(QMetaObject::invokeMethod(factory.get(), "CreateInstance", Q_RETURN_ARG(QWidget*, control),
                                          Q_ARG(QWidget*, nullptr)));
        QVERIFY(control != nullptr);
        // The factory goes before the control, so the next answer shows that a control alone keeps
        // the library in use.
        factory.reset();
        QCOMPARE(canUnloadNow(), 1); // a control is alive
        delete control;
        QCOMPARE(canUnloadNow(), 0);
    }

    // Checks that identifier and class point at each other, and that the class leads to the
    // library.
    void registryRecordsTheLibrary() {
        QVERIFY(RegisterOrvButtonForTest());
        QSettings registry(ControlHost::RegistryPath(), QSettings::IniFormat);
        for (const char* progId :
             {"OrvButton.xpcmdbutton", "OrvButton.xpcheckbox", "OrvButton.xpradiobutton"}) {
            const QString clsid =
                registry.value(QStringLiteral("ProgID/") + QLatin1String(progId)).toString();
            QVERIFY(clsid.startsWith(QLatin1Char('{')));
            QCOMPARE(registry.value(QStringLiteral("CLSID/%1/ProgID").arg(clsid)).toString(),
                     QLatin1String(progId));
            // The path is stored in canonical form, absolute and with links resolved, so it does
            // not depend on the folder the registrar was started from.
            QCOMPARE(registry.value(QStringLiteral("CLSID/%1/InprocServer").arg(clsid)).toString(),
                     QFileInfo(kLibrary).canonicalFilePath());
        }
    }

    // Lines that are not our entries stay as they were, and registering reports the truth.
    void registryKeepsLinesThatAreNotOurs() {
        // The test writes the file itself before anything was registered, so the folder may not
        // exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(ControlHost::RegistryPath()).absolutePath()));
        const QByteArray foreign(
            "# my own notes\n; another comment\na line without equals\n[Other]\nx = 1\n");
        {
            QFile file(ControlHost::RegistryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(foreign);
        }
        QCOMPARE(RunRegistrar({QStringLiteral("-s"), kLibrary}), 0);
        // Registering a second time must replace the first entries; the count of 1 below would be
        // 2 if they were added again.
        QCOMPARE(RunRegistrar({QStringLiteral("-s"), kLibrary}), 0);
        QByteArray bytes = FileBytes(ControlHost::RegistryPath());
        // The foreign text must remain byte for byte at the start, even the line that is not a
        // valid entry.
        QVERIFY2(bytes.startsWith(foreign), bytes.constData());
        QCOMPARE(bytes.count("OrvButton.xpcmdbutton="), 1);
        QString error;
        QWidget parent;
        QVERIFY2(ControlHost::CreateControl(QStringLiteral("OrvButton.xpcmdbutton"), &parent, &error) !=
                     nullptr,
                 qPrintable(error));

        QCOMPARE(RunRegistrar({QStringLiteral("-u"), QStringLiteral("-s"), kLibrary}), 0);
        bytes = FileBytes(ControlHost::RegistryPath());
        QVERIFY2(bytes.startsWith(foreign), bytes.constData());
        QVERIFY(!bytes.contains("OrvButton"));
    }

    void olderEntryInAnotherCaseGivesWayToAFreshOne() {
        QVERIFY(QDir().mkpath(QFileInfo(ControlHost::RegistryPath()).absolutePath()));
        {
            QFile file(ControlHost::RegistryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The key differs in case from the one the registrar writes, and its class is not in
            // the library. Were the line to stay, a lookup that ignores case could meet it before
            // the fresh entry.
            file.write("[progid]\norvbutton.XPCMDBUTTON={00000000-0000-0000-0000-000000000000}\n");
        }
        QVERIFY(RegisterOrvButtonForTest());
        const QByteArray bytes = FileBytes(ControlHost::RegistryPath());
        QVERIFY2(!bytes.contains("00000000-0000"), bytes.constData());
        QString error;
        QWidget parent;
        QVERIFY2(ControlHost::CreateControl(QStringLiteral("OrvButton.xpcmdbutton"), &parent, &error) !=
                     nullptr,
                 qPrintable(error));
    }

    void registryThatIsNotARegularFileIsRefused() {
        QVERIFY(QDir().mkpath(QFileInfo(ControlHost::RegistryPath()).absolutePath()));
        // A FIFO opened for reading waits until somebody writes, so the kind of file has to be
        // found out before it is opened.
        QCOMPARE(::mkfifo(QFile::encodeName(ControlHost::RegistryPath()).constData(), 0600), 0);
        QString error;
        QCOMPARE(ControlHost::CreateControl(QStringLiteral("OrvButton.xpcmdbutton"), nullptr, &error),
                 nullptr);
        QVERIFY2(error.contains(QStringLiteral("不是普通文件")), qPrintable(error));
        QVERIFY(!RegisterOrvButtonForTest());
        // The exit code must be 1: a registrar stuck on the FIFO would give -1 after the 60
        // seconds of RunRegistrar().
        QCOMPARE(RunRegistrar({QStringLiteral("-s"), kLibrary}), 1);
        // Refusing also means leaving the FIFO in place and not putting a regular file there.
        QVERIFY(QFileInfo(ControlHost::RegistryPath()).exists() &&
                !QFileInfo(ControlHost::RegistryPath()).isFile());
        QFile::remove(ControlHost::RegistryPath());
    }

    void registryIsMadePrivateWhateverTheUmask() {
        const QString folder = QFileInfo(ControlHost::RegistryPath()).absolutePath();
        // The folder is removed as well, so the registrar has to make it and its mode can be
        // checked too.
        QDir(folder).removeRecursively();
        // The registrar inherits this mask. With 0 nothing is taken away from the modes it asks
        // for, so 0700 for the folder and 0600 for the file must come from the registrar itself.
        const mode_t old = ::umask(0);
        QCOMPARE(RunRegistrar({QStringLiteral("-s"), kLibrary}), 0);
        ::umask(old);
        QCOMPARE(QFile::permissions(folder) & kModeBits,
                 QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QFile::permissions(ControlHost::RegistryPath()) & kModeBits,
                 QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    void startupCheck() {
        TestServices services;
        QVERIFY(!ControlHost::CheckControlsAtStartup());
        // One message is expected, though the library has three controls and none of them is
        // registered.
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QStringLiteral("OrvButton")));
        QVERIFY(services.messageBox.shown.first().contains(QStringLiteral("没有注册")));

        QVERIFY(RegisterOrvButtonForTest());
        // Emptied so that the silence checked below belongs to the second check.
        services.messageBox.shown.clear();
        QVERIFY(ControlHost::CheckControlsAtStartup());
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void registrarRefusesBadInput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/libX.so")};
        // The registrar's own program file: it exists, but it is not a component library.
        QTest::newRow("not a library") << QStringList{QStringLiteral(ORVREGSVR_BINARY)};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--all"), kLibrary};
    }
    void registrarRefusesBadInput() {
        QFETCH(QStringList, arguments);
        QCOMPARE(RunRegistrar(arguments), 1);
        // init() removed the registry, so a file found here would have been written by a refused
        // run.
        QVERIFY(!QFile::exists(ControlHost::RegistryPath()));
    }

    void registrarRefusesALibraryWithoutEntryPoints() {
        // A shared library that is not a component library: Qt's own core library.
        const QString qtCore =
            QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
        QVERIFY(QFile::exists(qtCore));
        // The library exists and loads, so what is left to refuse is its lack of the registration
        // functions.
        QCOMPARE(RunRegistrar({qtCore}), 1);
        QVERIFY(!QFile::exists(ControlHost::RegistryPath()));
    }
};

QTEST_MAIN(TestControlHost)
#include "test_controlhost.moc"
