/*
 * Routes each FT_ call through one process-wide registry. FT_OpenEx has the chosen backend open a
 * port by serial number, then stores it keyed by its own address, which becomes the handle. Every
 * later call looks the handle up and forwards to that port, answering FT_INVALID_HANDLE when the
 * handle is null or unknown. Ports belong to the registry, not to the backend, so a later
 * setBackend leaves open handles working.
 */
#include "device/d2xx/d2xx.h"

#include "device/d2xx/backend.h"

#include <cstring>
#include <map>

namespace velmar::d2xx {

namespace {

// The vendor driver is a process-wide library; so is this stand-in for it.
struct Registry {
    std::unique_ptr<Backend> backend;
    // Owns every open port; erasing an entry destroys its port.
    std::map<FT_HANDLE, std::unique_ptr<Port>> open;
};

Registry& registry()
{
    // A function-local static, built on first use.
    static Registry instance;
    return instance;
}

Backend& backend()
{
    Registry& r = registry();
    // No backend chosen yet: the serial one with no explicit ports, kept for later calls.
    if (!r.backend)
        r.backend = makeSerialBackend({});
    return *r.backend;
}

Port* lookup(FT_HANDLE handle)
{
    if (!handle)
        return nullptr;
    auto& open = registry().open;
    const auto it = open.find(handle);
    return it == open.end() ? nullptr : it->second.get();
}

}  // namespace

FT_STATUS FT_OpenEx(void* arg, std::uint32_t flags, FT_HANDLE* handle)
{
    if (!arg || !handle || flags != FT_OPEN_BY_SERIAL_NUMBER)
        return FT_INVALID_PARAMETER;
    const QString serial = QString::fromLatin1(static_cast<const char*>(arg));
    std::unique_ptr<Port> port;
    const FT_STATUS status = backend().open(serial, port);
    if (status != FT_OK)
        return status;
    // A backend that reports success without filling `port` still yields no handle.
    if (!port)
        return FT_OTHER_ERROR;
    // Moving the unique_ptr keeps the object where it is, so this address stays valid until
    // FT_Close erases it.
    FT_HANDLE h = port.get();
    registry().open.emplace(h, std::move(port));
    *handle = h;
    return FT_OK;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    if (!lookup(handle))
        return FT_INVALID_HANDLE;
    registry().open.erase(handle);
    return FT_OK;
}

FT_STATUS FT_NotifyOnReceive(FT_HANDLE handle, std::function<void()> onReceive)
{
    Port* port = lookup(handle);
    return port ? port->notifyOnReceive(std::move(onReceive)) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Purge(FT_HANDLE handle, std::uint32_t mask)
{
    Port* port = lookup(handle);
    return port ? port->purge(mask) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate)
{
    Port* port = lookup(handle);
    return port ? port->setBaudRate(baudRate) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, std::uint8_t wordLength, std::uint8_t stopBits,
                                    std::uint8_t parity)
{
    Port* port = lookup(handle);
    return port ? port->setDataCharacteristics(wordLength, stopBits, parity) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, std::uint16_t flowControl, std::uint8_t xon, std::uint8_t xoff)
{
    Port* port = lookup(handle);
    return port ? port->setFlowControl(flowControl, xon, xoff) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeout, std::uint32_t writeTimeout)
{
    Port* port = lookup(handle);
    return port ? port->setTimeouts(readTimeout, writeTimeout) : FT_INVALID_HANDLE;
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, std::uint32_t* rxBytes)
{
    Port* port = lookup(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!rxBytes)
        return FT_INVALID_PARAMETER;
    return port->queueStatus(rxBytes);
}

FT_STATUS FT_Write(FT_HANDLE handle, void* buffer, std::uint32_t n, std::uint32_t* written)
{
    Port* port = lookup(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    // A zero-length transfer may pass a null buffer; a null count pointer never may.
    if (!written || (!buffer && n > 0))
        return FT_INVALID_PARAMETER;
    *written = 0;
    return port->write(buffer, n, written);
}

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, std::uint32_t n, std::uint32_t* read)
{
    Port* port = lookup(handle);
    if (!port)
        return FT_INVALID_HANDLE;
    if (!read || (!buffer && n > 0))
        return FT_INVALID_PARAMETER;
    *read = 0;
    return port->read(buffer, n, read);
}

void setBackend(std::unique_ptr<Backend> backend) { registry().backend = std::move(backend); }

// Calling this before setBackend creates the default serial backend.
QString lastOpenProblem() { return backend().openProblem(); }

// Destroys every open port at once, invalidating all handles.
void closeAll() { registry().open.clear(); }

}  // namespace velmar::d2xx
