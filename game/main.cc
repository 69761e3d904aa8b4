// The game door program.
#include "game/main_menu.h"
#include "platform/runtime.h"

int main (int argc, char **argv)
{
  return run_program (argc, argv, game_main);
}
