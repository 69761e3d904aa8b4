// The stop signals as the rest of the program needs them: SIGHUP and SIGTERM
// end the call as a lost carrier does. The handlers themselves, and SIGINT
// and SIGPIPE, belong to the platform's host.
#pragma once

// True once SIGHUP or SIGTERM has arrived.
bool hangup_signal_received ();
