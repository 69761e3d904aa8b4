// The game's main body and its main menu.
#pragma once

void game_main ();
void main_menu ();
void menu_loop ();
