#pragma once

#include "platform/desktop_notification.h"
#include "platform/native_folder.h"
#include "platform/platform_services.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <memory>

class QMessageBox;
struct ca_context;

namespace velmar {

class QtPlatformServices final : public PlatformServices {
public:
    QtPlatformServices();
    ~QtPlatformServices() override;

    void showInfo(const QString& text) override;
    void showError(const QString& text) override;
    void showMessage(const QString& text) override;
    void showApplicationError(const QString& text) override;
    // An application-modal box like the ones above, shown without waiting for it.
    void openDialog(DialogKind kind, const QString& text, std::function<void()> answered) override;
    void openQuestion(const QString& text, std::function<void(bool yes)> answered) override;
    // Through the desktop's sound theme (libcanberra's freedesktop events "bell" and
    // "complete"), else the X bell, which most desktops no longer sound.
    void beep() override;
    void beepComplete() override;
    std::uint32_t tickCount() override;
    QDateTime now() override;
    qint64 nowMSecsSinceEpoch() override;
    QString localAppDataFolder() override;
    QString userFolder(UserFolder which) override;
    QString askSaveFileName(const QString& caption, const QString& initialPath, const QString& filters,
                            QString* selectedFilter) override;
    bool shellOpen(const QString& address) override;
    // Through xdg-open, whose exit status tells whether a program took the address; without
    // xdg-open as shellOpen.
    void shellOpenChecked(const QString& address, std::function<void(bool opened)> opened) override;
    QRect workArea() override;
    // Through the freedesktop notification service, else the system tray; only while no
    // window of the program is active.
    void notifyWhenInactive(const DesktopNotification& notification) override;
    void dismissDialogs() override;
    void terminate() override;
    bool terminating() override;

private:
    // Writes the dialog to the transcript and the log, and makes its box (none once nobody
    // answers any more).
    std::unique_ptr<QMessageBox> makeBox(DialogKind kind, const QString& text);
    void showBox(DialogKind kind, const QString& text);
    // Opens `box` application-modal without waiting; `finished` once, from the event loop.
    void openBox(QMessageBox* box, std::function<void(int result)> finished);

    // Plays the sound theme's `event`; false when it cannot (no sound server, no theme).
    bool playEvent(const char* event);
    void ring(const char* event);

    QElapsedTimer clock_;
    ::ca_context* sounds_ = nullptr;
    bool soundsTried_ = false;
    DesktopNotifier notifier_;
    NativeFolder dataFolder_;
    bool terminating_ = false;
    bool dismissing_ = false;
    QList<QPointer<QMessageBox>> openBoxes_;  // the boxes of openDialog not yet answered
};

}  // namespace velmar
