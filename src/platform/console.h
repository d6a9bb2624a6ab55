// The text console, used while graphics is closed. Texts are code page 437
// bytes; they are converted to UTF-8 on the way out and from it on the way in.
#pragma once

#include <string>

void console_write_line(const std::string& cp437);
// Writes one line of bytes as they are (UTF-8, unconverted): a line that
// names a path of the machine's file system.
void console_write_bytes_line(const std::string& utf8);
// Reads one line as the bytes that were typed (UTF-8, unconverted): for a
// path of the machine's file system. False at the end of input.
bool console_read_bytes_line(std::string& typed);
