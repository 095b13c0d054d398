/*
 * Maps the five save options to and from the window's selector texts and sends one file's save to
 * the matching Powerpoint export. kInSelectorOrder fixes the order for both the text list and the
 * reverse lookup. CopiedSlide turns an option into the slide it copies, and SaveFile uses it for
 * the three single-slide options.
 */
#include "export/save_options.h"

#include "export/powerpoint.h"

namespace slidevane {

namespace {

constexpr SaveOption kInSelectorOrder[] = {SaveOption::EachSlide, SaveOption::AllSlidesAsOne,
                                           SaveOption::FirstSlide, SaveOption::SecondSlide,
                                           SaveOption::XSlide};

}  // namespace

QStringList SaveOptions() {
    QStringList texts;
    for (const SaveOption option : kInSelectorOrder) texts << SaveOptionText(option);
    return texts;
}

// XSlide is returned after the switch so that every path returns a text.
QString SaveOptionText(SaveOption option) {
    switch (option) {
        case SaveOption::EachSlide:
            return option::EachSlide;
        case SaveOption::AllSlidesAsOne:
            return option::AllSlidesAsOne;
        case SaveOption::FirstSlide:
            return option::FirstSlide;
        case SaveOption::SecondSlide:
            return option::SecondSlide;
        case SaveOption::XSlide:
            break;
    }
    return option::XSlide;
}

// Linear search with an exact, case-sensitive comparison; an empty or edited text finds no option.
std::optional<SaveOption> SaveOptionFromText(const QString& text) {
    for (const SaveOption option : kInSelectorOrder)
        if (text == SaveOptionText(option)) return option;
    return std::nullopt;
}

// FirstSlide gives 1 and SecondSlide gives 2 whatever `chosen` is; the two all-slide options give
// 0.
qint16 CopiedSlide(SaveOption option, qint16 chosen) {
    switch (option) {
        case SaveOption::FirstSlide:
            return 1;
        case SaveOption::SecondSlide:
            return 2;
        case SaveOption::XSlide:
            return chosen;
        case SaveOption::EachSlide:
        case SaveOption::AllSlidesAsOne:
            break;
    }
    return 0;
}

// The three single-slide options share one export. For example, SecondSlide calls
// SaveXSlideAsImage(path, 2).
void SaveFile(Powerpoint& powerpoint, SaveOption option, const QString& path, qint16 chosen) {
    switch (option) {
        case SaveOption::EachSlide:
            powerpoint.SaveEachSlideAsImage(path);
            return;
        case SaveOption::AllSlidesAsOne:
            powerpoint.SaveAllSlidesAsOneImage(path);
            return;
        case SaveOption::FirstSlide:
        case SaveOption::SecondSlide:
        case SaveOption::XSlide:
            powerpoint.SaveXSlideAsImage(path, CopiedSlide(option, chosen));
            return;
    }
}

}  // namespace slidevane
