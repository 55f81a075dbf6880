// The scene's files that follow the engine: the site packages what the
// title's first frames need and the page fetches the other pictures and
// the sounds while the title shows (tools/web_manifest.py, web/host.js),
// writing each into the same file system the engine reads.
//
// /stream.json (in the package) lists them with a picture's size, so that
// the scene loads before they are in: their pictures wait, drawing nothing,
// until the page says a file has arrived (lk_web_file_arrived) or will not
// (lk_web_file_failed, after the page's own retries). Exported C functions,
// called by the page with a path in that file system:
//   lk_web_file_arrived(path)        the file is written in full
//   lk_web_file_failed(path, why)    it could not be downloaded: its
//                                    pictures fail as a broken file would
#pragma once

#include <string>

namespace lk {

// Reads the list (a missing file is an empty list) and expects its files
// inside `scene_folder`. False with `error` filled when the list is broken.
bool expect_streamed_files(const std::string& list_file, const std::string& scene_folder, std::string* error);

}  // namespace lk
