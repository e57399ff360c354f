/*
 * Joins the collected lines into one text, ending the last one too.
 */
#include "config/config_out.h"

namespace korvalin {

std::string tConfigOut::Text(std::string_view eol) const {
    std::string text;
    for (const std::string &line : Lines) {
        text += line;
        text += eol;
    }
    return text;
}

}  // namespace korvalin
