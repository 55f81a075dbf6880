// JsonHelper: reads the text of a top-level JSON array into records. (The
// text is read as the array itself rather than spliced into a wrapping
// object, so no text can smuggle members in beside it.) Members are matched to record fields by exact name; unknown
// members are ignored and missing ones leave their field empty (the engine's lenient record reader). Takes the text
// itself, so a fuzz target can call it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/feed_settings.h"
#include "platform/base/json.h"
#include "platform/scene/fields.h"

class JsonHelper {
public:
    // Nothing (with `error` filled) when the text is not JSON or not an array;
    // an element that is not an object becomes an empty record, noted in
    // `problems` with every member that could not be read. Only the first
    // `max_elements` elements of any array are read (one problem says how
    // many more there were): a feed's size never becomes the game's.
    template <class T>
    static std::optional<std::vector<T>> GetArray(const std::string& text, std::string* error,
                                                  std::vector<std::string>* problems = nullptr,
                                                  std::size_t max_elements = feeds::kDefaultFeedMaxElements) {
        const std::optional<lk::JsonDocument> doc = feeds::parse_feed_json(text, max_elements, error);
        if (!doc) return std::nullopt;
        const lk::JsonValue data = doc->root();
        if (!data.is_array()) {
            if (error) *error = std::string("expected a JSON array, found ") + lk::JsonValue::kind_name(data.kind());
            return std::nullopt;
        }
        std::vector<T> out;
        out.reserve(data.size());
        for (std::size_t i = 0; i < data.size(); ++i) {
            std::vector<std::string> p;
            out.push_back(lk::read_record_lenient<T>(data.at(i), &p));
            if (problems)
                for (auto& s : p) problems->push_back("entry " + std::to_string(i) + ": " + s);
        }
        if (problems && doc->dropped_elements() > 0)
            problems->push_back(std::to_string(doc->dropped_elements()) + " more elements past the first " +
                                std::to_string(max_elements) + " of an array: not read");
        return out;
    }
};
