/*
 * Checks that the five texts from SaveOptions, in list order, convert to and from the matching
 * SaveOption values, and that texts which only resemble one of them convert to no option.
 */
#include "export/save_options.h"

#include <gtest/gtest.h>

namespace slidevane {
namespace {

TEST(SaveOptions, EachSelectorTextNamesItsOptionAndNoOtherTextDoes) {
    const SaveOption inOrder[] = {SaveOption::EachSlide, SaveOption::AllSlidesAsOne,
                                  SaveOption::FirstSlide, SaveOption::SecondSlide,
                                  SaveOption::XSlide};
    const QStringList texts = SaveOptions();
    ASSERT_EQ(texts.size(), 5);
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts.at(i).toStdString());
        EXPECT_EQ(SaveOptionFromText(texts.at(i)), inOrder[i]);
        EXPECT_EQ(SaveOptionText(inOrder[i]), texts.at(i));
    }
    // An empty text, a reworded one and a valid text with a trailing space all give nullopt, so
    // matching is exact.
    for (const QString& other : {QString(), QStringLiteral("save x slide as one image"),
                                 option::XSlide + QLatin1Char(' ')})
        EXPECT_EQ(SaveOptionFromText(other), std::nullopt) << other.toStdString();
}

}  // namespace
}  // namespace slidevane
