/*
 * Receives socket notifications as window messages and passes them to the object that owns the
 * socket. WindowProc puts the event into a ring and drains it; Dispatch finds the owner, drops
 * stale events and calls the matching handler.
 */
#include "market/sock_wnd.h"

#include "market/esock.h"

LRESULT ESockWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_SOCKET_EVENT)
        return EWnd::WindowProc(msg, wParam, lParam);
    // A full ring loses the new event, which is only counted; the queued ones stay.
    if (m_count == kQueueSize) {
        ++m_dropped;
        return 0;
    }
    // With head 30 and count 3 the slot is 33 % 32 = 1.
    m_queue[(m_head + m_count) % kQueueSize] = {wParam, lParam};
    ++m_count;
    // A nested loop inside a handler drains the queue itself; the count is re-read each time.
    while (m_count > 0) {
        // Taken by value, because a nested call may reuse the slot during Dispatch.
        const Event e = m_queue[m_head];
        m_head = (m_head + 1) % kQueueSize;
        --m_count;
        Dispatch(e.wParam, e.lParam);
    }
    return 0;
}

void ESockWnd::Dispatch(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 && lParam == 0)
        return;
    const SOCKET s = SOCKET(wParam);
    ESock* owner = ESock::FromHandle(s);
    if (!owner)
        return;
    const uint32_t serial = WSAGETSELECTSERIAL(lParam);
    if (serial != 0 && serial != sock::SelectionSerial(s))
        return;  // an event of an earlier socket with the same handle
    const int event = WSAGETSELECTEVENT(lParam);
    int error = WSAGETSELECTERROR(lParam);
    switch (event) {
    case FD_READ: {
        uint32_t waiting = 0;
        if (!owner->IoCtl(ESock::kFionRead, &waiting))
            error = WSAGetLastError();
        // Nothing left to read and no error: the handler is not called.
        if (waiting == 0 && error == 0)
            return;
        owner->OnRead(error);
        return;
    }
    case FD_WRITE: owner->OnWrite(error); return;
    case FD_OOB: owner->OnOOB(error); return;
    case FD_ACCEPT: owner->OnAccept(error); return;
    case FD_CONNECT: owner->OnConnect(error); return;
    case FD_CLOSE: owner->OnClose(error); return;
    default: return;
    }
}
