/*
 * Default bodies of PlatformServices, and the switch between installed services and a lazily made
 * QtPlatformServices. Here openDialog, shellOpenChecked and openQuestion do their work at once and
 * pass the answer to answerLater, so callers hear it from the event loop after returning.
 */
#include "platform/platform_services.h"

#include "platform/qt_platform_services.h"

#include <QCoreApplication>

namespace velmar {
namespace {

// Not owned; while null, platform() uses the default services.
PlatformServices* installed = nullptr;

PlatformServices& defaultServices()
{
    // Made on first use, and destroyed when the program exits.
    static QtPlatformServices services;
    return services;
}

}  // namespace

void PlatformServices::showDialog(DialogKind kind, const QString& text)
{
    switch (kind) {
    case DialogKind::Info:
        showInfo(text);
        return;
    case DialogKind::Error:
        showError(text);
        return;
    case DialogKind::Message:
        showMessage(text);
        return;
    case DialogKind::ApplicationError:
        showApplicationError(text);
        return;
    }
}

void PlatformServices::answerLater(std::function<void()> answered, QObject* context)
{
    if (answered)
        QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(answered),
                                  Qt::QueuedConnection);
}

void PlatformServices::openDialog(DialogKind kind, const QString& text, std::function<void()> answered)
{
    // This blocks until the operator answers, so the queued callback always comes after the
    // answer.
    showDialog(kind, text);
    answerLater(std::move(answered));
}

void PlatformServices::shellOpenChecked(const QString& address, std::function<void(bool opened)> opened)
{
    const bool taken = shellOpen(address);
    if (opened)
        answerLater([opened = std::move(opened), taken] { opened(taken); });
}

void PlatformServices::openQuestion(const QString& text, std::function<void(bool yes)> answered)
{
    (void)text;
    // The text is never shown, and the queued answer is always No.
    if (answered)
        answerLater([answered = std::move(answered)] { answered(false); });
}

PlatformServices& platform() { return installed ? *installed : defaultServices(); }

PlatformServices* installPlatform(PlatformServices* services)
{
    // A test can pass the returned pointer back later to restore what was installed before.
    PlatformServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace velmar
