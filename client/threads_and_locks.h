// Threads and locks of the desktop client and the service: the whole picture
// in one place. This header holds no code.
//
// Threads
// - UI thread (desktop): the window, the tree, the dialogs, the timer's pass
//   (adapters, then the ask of the gateway's external address, whose answer
//   a poll timer looks for without waiting), and every message a run sends
//   through the bridge.
// - Run worker (CRunScheduler, one per window): runs updates and retrievals
//   one at a time; reports through the window bridge (CWindowBridge), which
//   blocks the worker until the UI thread has handled the message or the
//   bridge is closed. ~CRunScheduler joins it: it waits for the run under way.
// - Service-work threads (CServiceWork): one detached thread per systemctl or
//   pkexec request, one request at a time; the ending comes back to the UI
//   thread as a queued call.
// - Gateway threads: CGatewaySearch's own thread (the Internet Gateway dialog,
//   and CGatewayWatch's searches), whose callbacks the dialog turns into
//   queued calls; and CGatewayWatch's detached thread per external-address
//   ask, which the desktop's poll (or the service's next pass) takes up
//   when it answered after its pass stopped waiting.
// - Signals, desktop (session_end.cpp): the handler writes a byte to a socket
//   pair and nothing else; the UI thread reads it through a QSocketNotifier.
// - Service: the main thread reads the control signals from a signalfd (they
//   are blocked in every thread) and calls the control handler; the service
//   thread runs ServiceMain and the loop (runs are made on it, no worker).
//
// Locks, and what each guards
// - CRunScheduler::m_mutex: the waiting runs, m_running, m_stopping; m_wake
//   wakes the worker, m_idle wakes WaitUntilIdle. Never held while a run works.
// - CSharedData::mutex: the accounts, hosts and options in memory. Held for
//   short copies and edits (and the save that follows an edit); never while
//   sending to the bridge or logging, so the UI thread can always take it.
// - CWindowBridge::State::mutex: the receiver (null once closed), the
//   handler, the waiting tickets; each Ticket's mutex: its "answered" flag.
//   State before Qt's event-queue lock; a Ticket's mutex last (window_bridge.cpp).
// - The kept status log's mutex (logger.cpp): the one descriptor of status.log
//   kept open across a run; its flock() (taken without waiting, retried for
//   a short budget) parts us from the other program. The observer mutex
//   guards the status-line observer and is held while it runs.
// - flock() on every data file and log (platform/exclusive_file.h): between
//   processes; shared to read, exclusive to write, never waited on.
// - The hook chain's recursive mutex (hook_wnd.cpp): every window's chain of
//   hooks; recursive because writing the chain's property sends the window
//   an event whose handler may hook or unhook.
// - CGatewaySearch::m_callbackLock: held while a callback runs, so Cancel
//   returns only when none runs. CGatewayWatch: the search result's lock and
//   each ask's lock (its answer and "finished" flag).
// - Service: CServiceState's mutex (the reported status, the loop's sleep,
//   woken at once by a stop); the dispatcher's mutex (service_manager.cpp).
// - Small registries, each taken alone: the adapter source, the ensured
//   folders, the journal echo.
//
// Order: a lock on the left may be held while taking one on its right, never
// the reverse:
//   CSharedData::mutex -> flock() of a data file (the save after an edit)
//   kept status log mutex -> flock() of status.log
//   CWindowBridge State -> Qt's event queue -> Ticket
// Runs work from copies of the shared data: they log and report with
// CSharedData::mutex released.
// The run scheduler's mutex, the hook chain's lock, the gateway locks and the
// service's locks are taken with no other of these held.
#pragma once
