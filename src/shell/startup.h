#pragma once

// Program entry: the start-up checks, the main window and the message loop. Returns 0 on every path.
int WinMain(int argc, char **argv);
