/*
 * Records each dialog as a prefixed line and passes it to onDialog. Modal dialogs may be held in
 * nested event loops. Opened dialogs and questions are answered at once, later from the event loop
 * under answering_, or kept in heldAnswers_ until releaseDialogs runs. Beeps are stamped with
 * tickCount, which scales the real clock by tickRate and adds tickOffset. Construction installs
 * the recorder as the platform; destruction forgets leftover dialogs and puts the previous
 * services back.
 */
#include "tests/support/recording_platform.h"

#include "platform/dialogs.h"

#include <QDir>

namespace velmar::test {

RecordingPlatform::RecordingPlatform()
{
    // The clock starts before the recorder is installed, so every tick it reports counts from
    // construction.
    clock_.start();
    dataFolder = QDir::tempPath();
    previous_ = installPlatform(this);
}

RecordingPlatform::~RecordingPlatform()
{
    // The dialogs this test's operator left unanswered go with it.
    forgetDialogs();
    installPlatform(previous_);
}

namespace {

QString recorded(DialogKind kind, const QString& text)
{
    switch (kind) {
    case DialogKind::Info:
        return QStringLiteral("Info: ") + text;
    case DialogKind::Error:
        return QStringLiteral("Error: ") + text;
    case DialogKind::Message:
        return QStringLiteral("Message: ") + text;
    case DialogKind::ApplicationError:
        return QStringLiteral("AppError: ") + text;
    }
    return text;
}

}  // namespace

void RecordingPlatform::record(const QString& dialog)
{
    dialogs << dialog;
    if (onDialog)
        onDialog(dialog);
}

void RecordingPlatform::showDialogHeld(DialogKind kind, const QString& text)
{
    record(recorded(kind, text));
    if (!holdDialogs)
        return;
    // This call does not return until releaseDialogs quits this loop, while events go on being
    // processed as under a real modal box.
    QEventLoop open;
    held_ << &open;
    open.exec();
    // The loop lives on this frame, so its pointer leaves held_ as soon as exec returns.
    held_.removeOne(&open);
}

void RecordingPlatform::releaseDialogs()
{
    // Quitting a nested loop lets each held call return as the stack unwinds, the innermost first.
    for (QEventLoop* loop : held_)
        loop->quit();
    // The list is emptied before its answers are queued, so dialogs they open are held in a fresh
    // list.
    for (std::function<void()>& answered : std::exchange(heldAnswers_, {}))
        answerLater(std::move(answered), answering_.get());
}

void RecordingPlatform::showInfo(const QString& text) { showDialogHeld(DialogKind::Info, text); }
void RecordingPlatform::showError(const QString& text) { showDialogHeld(DialogKind::Error, text); }
void RecordingPlatform::showMessage(const QString& text) { showDialogHeld(DialogKind::Message, text); }
void RecordingPlatform::showApplicationError(const QString& text)
{
    showDialogHeld(DialogKind::ApplicationError, text);
}

void RecordingPlatform::openDialog(DialogKind kind, const QString& text, std::function<void()> answered)
{
    record(recorded(kind, text));
    // holdDialogs is checked first, so holding wins over answerAtOnce.
    if (holdDialogs)
        heldAnswers_ << std::move(answered);
    else if (answerAtOnce && answered)
        answered();
    else
        answerLater(std::move(answered), answering_.get());
}

void RecordingPlatform::openQuestion(const QString& text, std::function<void(bool yes)> answered)
{
    record(QStringLiteral("Question: ") + text);
    // The answer as the operator gives it when the question is answered, which a test may
    // change while it is held open.
    std::function<void()> answer = [this, answered = std::move(answered)] {
        if (answered)
            answered(questionAnswer);
    };
    if (holdDialogs)
        heldAnswers_ << std::move(answer);
    else if (answerAtOnce)
        answer();
    else
        answerLater(std::move(answer), answering_.get());
}

void RecordingPlatform::beep()
{
    beepTicks << tickCount();
    beepSounds << QStringLiteral("bell");
}

void RecordingPlatform::beepComplete()
{
    beepTicks << tickCount();
    beepSounds << QStringLiteral("complete");
}

std::uint32_t RecordingPlatform::tickCount()
{
    // The sum wraps modulo 2^32: 1000 ms at tickRate 2 with tickOffset 4294967000 gives 2000 +
    // 4294967000 - 4294967296 = 1704.
    return static_cast<std::uint32_t>(static_cast<double>(clock_.elapsed()) * tickRate) + tickOffset;
}

QDateTime RecordingPlatform::now() { return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime(); }
QString RecordingPlatform::localAppDataFolder() { return dataFolder; }
QString RecordingPlatform::userFolder(UserFolder which)
{
    return which == UserFolder::Pictures ? picturesFolder : documentsFolder;
}

QString RecordingPlatform::askSaveFileName(const QString& caption, const QString& initialPath,
                                           const QString& filters, QString* selectedFilter)
{
    // A null selectedFilter is recorded as an empty fourth field.
    saveDialogs << QStringList({caption, initialPath, filters, selectedFilter ? *selectedFilter : QString()})
                       .join(QStringLiteral(" | "));
    // With no onSave the empty name reads as a cancelled dialog.
    return onSave ? onSave(initialPath, selectedFilter) : QString();
}

bool RecordingPlatform::shellOpen(const QString& address)
{
    opened << address;
    return shellOpens;
}
QRect RecordingPlatform::workArea() { return work; }

}  // namespace velmar::test
