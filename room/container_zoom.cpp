/*
 * Moves the clue lists typed into the scene for ten inner views into the lists Global keeps per
 * view. start walks views 1 to 10, takes each text through inner_text and appends its
 * comma-separated pieces to Global::inner_arr of the same number.
 */
#include "room/container_zoom.h"

#include "core/global.h"
#include "room/room_nodes.h"

void Container_Zoom::describe(lk::Fields<Container_Zoom>& f) {
    f.field("inner1", &Container_Zoom::inner1, "seen list of inner view 1: clue numbers marked as seen when it opens");
    f.field("inner2", &Container_Zoom::inner2, "seen list of inner view 2: clue numbers marked as seen when it opens");
    f.field("inner3", &Container_Zoom::inner3, "seen list of inner view 3: clue numbers marked as seen when it opens");
    f.field("inner4", &Container_Zoom::inner4, "seen list of inner view 4: clue numbers marked as seen when it opens");
    f.field("inner5", &Container_Zoom::inner5, "seen list of inner view 5: clue numbers marked as seen when it opens");
    f.field("inner6", &Container_Zoom::inner6, "seen list of inner view 6: clue numbers marked as seen when it opens");
    f.field("inner7", &Container_Zoom::inner7, "seen list of inner view 7: clue numbers marked as seen when it opens");
    f.field("inner8", &Container_Zoom::inner8, "seen list of inner view 8: clue numbers marked as seen when it opens");
    f.field("inner9", &Container_Zoom::inner9, "seen list of inner view 9: clue numbers marked as seen when it opens");
    f.field("inner10", &Container_Zoom::inner10,
            "seen list of inner view 10: clue numbers marked as seen when it opens");
}

const std::string* Container_Zoom::inner_text(int k) const {
    const std::string* all[] = {&inner1, &inner2, &inner3, &inner4, &inner5,
                                &inner6, &inner7, &inner8, &inner9, &inner10};
    // Views count from 1 and the array from 0, so view 10 is entry 9; other numbers give null.
    return (k >= 1 && k <= 10) ? all[k - 1] : nullptr;
}

void Container_Zoom::start() {
    for (int k = 1; k <= 10; ++k) {
        // The loop stays within 1 to 10, so inner_text never returns null here.
        const std::string& text = *inner_text(k);
        if (text.empty()) continue;
        std::vector<std::string>& list = *Global::inner_arr(k);
        // Pieces are added behind what the list already holds: "1,4" in inner2 appends "1" and "4"
        // to list 2.
        for (std::string& piece : room::split_commas(text)) list.push_back(std::move(piece));
    }
}
