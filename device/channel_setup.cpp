/*
 * Opens one of the two USB channels by its serial number and prepares it for the link. OpenChannel
 * marks the shared link as failed and tells the operator when the open does not succeed; only an
 * opened channel goes on to ConfigureChannel.
 */
#include "device/channel_setup.h"

#include "device/d2xx/backend.h"
#include "device/link_state.h"
#include "platform/dialogs.h"

namespace velmar {

void ConfigureChannel(UsbChannelDriver& driver, UsbChannel channel, std::uint32_t timeoutMs)
{
    // Each setting is written to a driver field and then applied by the call after it, so the
    // order of each field and its call matters.
    driver.FlowControl = 0;
    driver.SetFlowControl(channel);
    driver.WordLength = 8;
    driver.StopBits = 0;
    driver.Parity = 0;
    driver.SetDataCharacteristics(channel);
    driver.BaudRate = 19200;
    driver.SetBaudRate(channel);
    // Bytes queued before the set-up are dropped, so the first read sees only what arrives
    // afterwards.
    driver.PurgeRx(channel);
    driver.PurgeTx(channel);
    driver.SetTimeouts(channel, timeoutMs, timeoutMs);
}

void OpenChannel(UsbChannelDriver& driver, LinkState& link, UsbChannel channel, std::uint32_t timeoutMs)
{
    if (const d2xx::FT_STATUS status = driver.OpenBySerialNumber(channel, channelSerial(channel));
        status != d2xx::FT_OK) {
        // Set before any dialog, so whatever checks the link finds it failed even while the
        // message is still open.
        link.LinkFailed = true;
        // A channel that is there but cannot be opened (another program holds it, no
        // permission) is not "not found": the operator is told what stands in the way.
        const QString problem = status == d2xx::FT_DEVICE_NOT_OPENED ? d2xx::lastOpenProblem() : QString();
        // An empty problem text falls back to the "not found" message for that channel.
        if (!problem.isEmpty())
            openDialog(DialogKind::Message, QStringLiteral("Kestrom channel %1 cannot be opened: %2. Check USB "
                                                           "connection and restart")
                                                .arg(channel == UsbChannel::A ? QStringLiteral("A") : QStringLiteral("B"))
                                                .arg(problem));
        else
            openDialog(DialogKind::Message,
                       channel == UsbChannel::A
                           ? QStringLiteral("Kestrom channel A not found. Check USB connection and restart")
                           : QStringLiteral("Kestrom channel B not found. Check USB connection and restart"));
        // A channel that failed to open is left unconfigured.
        return;
    }
    ConfigureChannel(driver, channel, timeoutMs);
}

}  // namespace velmar
