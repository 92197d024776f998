// An input device for the integration tests, loaded into the real program (QT_QPA_GENERIC_PLUGINS): once the
// start-up password prompt is the active window, it plays the steps that QUILLON_TEST_LOGIN lists, one at a
// time, through the window system as a keyboard and a mouse deliver them:
//   "Tab", "Return", "Space", "Escape"  a key pressed and let go
//   "click:<object name>"                a left click in the middle of that control of the prompt
//   "wait:<path>"                        nothing until that file exists (the test says when to go on)
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qpa/qwindowsysteminterface.h>

namespace {
class LoginPlayer final : public QObject {
public:
    explicit LoginPlayer(QObject* parent) : QObject(parent) {
        steps_ = qEnvironmentVariable("QUILLON_TEST_LOGIN").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start();
    }

private:
    void Step() {
        QWindow* window = QGuiApplication::focusWindow();
        if (window == nullptr || window->objectName() != QLatin1String("frmLoginWindow"))
            return;
        if (steps_.isEmpty()) {
            timer_.stop();
            return;
        }
        const QString step = steps_.takeFirst();
        if (step.startsWith(QLatin1String("wait:"))) {
            if (!QFile::exists(step.mid(5)))
                steps_.prepend(step);
            return;
        }
        if (step.startsWith(QLatin1String("click:"))) {
            Click(window, step.mid(6));
            return;
        }
        const struct {
            const char* name;
            Qt::Key key;
            const char* text;
        } keys[] = {{"Tab", Qt::Key_Tab, "\t"},
                    {"Return", Qt::Key_Return, "\r"},
                    {"Space", Qt::Key_Space, " "},
                    {"Escape", Qt::Key_Escape, "\x1b"}};
        for (const auto& known : keys) {
            if (step == QLatin1String(known.name)) {
                const QString text = QString::fromLatin1(known.text);
                QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, known.key, Qt::NoModifier,
                                                       text);
                QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, known.key, Qt::NoModifier,
                                                       text);
                return;
            }
        }
        qWarning("login keys: unknown step %s", qPrintable(step));
    }

    static void Click(QWindow* window, const QString& name) {
        QWidget* prompt = nullptr;
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->windowHandle() == window)
                prompt = candidate;
        }
        QWidget* control = prompt != nullptr ? prompt->findChild<QWidget*>(name) : nullptr;
        if (control == nullptr) {
            qWarning("login keys: no control %s", qPrintable(name));
            return;
        }
        const QPointF local = control->mapTo(prompt, control->rect().center());
        const QPointF global = window->mapToGlobal(local.toPoint());
        QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
    }

    QStringList steps_;
    QTimer timer_;
};
} // namespace

class LoginKeysPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "login_keys_plugin.json")

public:
    QObject* create(const QString&, const QString&) override {
        return new LoginPlayer(nullptr);
    } // the application deletes it
};

#include "login_keys_plugin.moc"
