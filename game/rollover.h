// The weekly roll-over: the week's leader goes into the hall of fame and the
// week's list starts again.
#pragma once

void weekly_rollover ();
