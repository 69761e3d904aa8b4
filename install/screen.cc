// Paints the installer's frame on the text screen and writes texts at fixed
// positions; what the field screens write into the windows is theirs.
#include "install/screen.h"

#include "platform/crt.h"

namespace {

constexpr uint8_t up_down_arrow = 18;
constexpr uint8_t upper_half_block = 223;
constexpr uint8_t lower_half_block = 220;

// A row of up-down arrows in every odd column from 3 to 77.
void arrow_row (int y)
{
  std::string row (80, ' ');
  for (int x = 3; x <= 77; x += 2)
    row[x - 1] = up_down_arrow;
  write_at (1, y, attr_light_red_on_blue, row);
}

// The window's side arrows in columns 3 and 77 on a blue row.
void side_row (int y)
{
  write_at (1, y, attr_light_red_on_blue, std::string (80, ' '));
  write_at (3, y, attr_light_red_on_blue, std::string (1, up_down_arrow));
  write_at (77, y, attr_light_red_on_blue, std::string (1, up_down_arrow));
}

// A window's title bar: half blocks on both sides of the title, 71 columns.
std::string title_bar (std::string_view title)
{
  int side = (71 - static_cast<int> (title.size ())) / 2;
  std::string bar (side, upper_half_block);
  bar += title;
  bar.append (71 - bar.size (), upper_half_block);
  return bar;
}

}  // namespace

void write_at (int x, int y, uint8_t attr, std::string_view text)
{
  crt_goto_xy (x, y);
  crt_text_attr (attr);
  crt_write (text);
}

std::string padded (std::string_view text, int width)
{
  std::string s (text.substr (0, width));
  s.append (width - s.size (), ' ');
  return s;
}

void blank_help_rows (int first, int last)
{
  for (int y = first; y <= last; y++)
    write_at (6, y, attr_black_on_light_grey, std::string (69, ' '));
}

void draw_install_screen ()
{
  crt_window (1, 1, crt_columns, 25);
  crt_text_attr (attr_black);
  crt_clr_scr ();

  write_at (1, 1, attr_yellow_on_blue, std::string (80, ' '));

  arrow_row (2);
  write_at (1, 2, attr_yellow_on_blue, "  ");

  side_row (3);
  write_at (4, 3, attr_black_on_blue, "-*-*-*-*-*-*-");
  write_at (17, 3, attr_yellow_on_blue, "Install Program for Any Tavrix Door Programs");
  write_at (crt_where_x (), 3, attr_black_on_blue, "-*-*-*-*-*-*-");

  arrow_row (4);

  side_row (5);
  write_at (5, 5, attr_blue_on_brown, title_bar (" Data Entry Screen "));
  for (int y = 6; y <= 9; y++) {
    side_row (y);
    write_at (5, y, attr_light_red_on_brown, std::string (71, ' '));
  }
  side_row (10);
  write_at (5, 10, attr_blue_on_brown, std::string (71, lower_half_block));

  arrow_row (11);

  side_row (12);
  write_at (5, 12, attr_blue_on_light_grey, title_bar (" Help Screen "));
  for (int y = 13; y <= 21; y++) {
    side_row (y);
    write_at (5, y, attr_light_red_on_light_grey, std::string (71, ' '));
  }
  side_row (22);
  write_at (5, 22, attr_blue_on_light_grey, std::string (71, lower_half_block));

  arrow_row (23);

  write_at (1, 24, attr_light_red_on_blue, std::string (80, ' '));
}
