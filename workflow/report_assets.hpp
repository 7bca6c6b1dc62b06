#pragma once
// Files built into the program for `adductprep report` (see CMakeLists.txt):
// the page's markup, style and script, and the bundled 3Dmol.js viewer with
// its licence (third_party/3dmol/).
#include <string_view>

namespace adductprep {

std::string_view report_page_body();     // workflow/report_page.html: the page's fixed markup
std::string_view report_page_style();    // workflow/report_page.css
std::string_view report_page_script();   // workflow/report_page.js
std::string_view viewer_script();        // third_party/3dmol/3Dmol-min.js
std::string_view viewer_licence();       // third_party/3dmol/LICENSE

}  // namespace adductprep
