// Door start-up and the runtime's exit procedure.
#pragma once

#include <string>

void door_start (const std::string &control_file_name);
void door_shutdown ();
void door_open_port ();
void door_banner ();
