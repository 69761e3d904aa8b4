// The status line on the bottom row of the local screen: the caller's name,
// the door and node, and the minutes and seconds left.
#pragma once

void door_status_update ();
