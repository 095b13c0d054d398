/*
 * Declares the location tags that Procedure objects carry and that failure reports print before
 * the line number. Each tag starts with "in " and ends with a space, because FailureReportText
 * appends "at line " and the number directly after the tag, with nothing in between.
 */
#pragma once

#include <QString>

namespace slidevane::tags {

// Location tags named in failure reports.
inline const QString Form1_Form_Load = QStringLiteral("in Pelmora2021/08/31.Form1.Form_Load ");
// As inline variables, these constants each have a single definition shared by every file that
// includes this header, rather than one copy per translation unit.
inline const QString Form1_PushButton1_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton1_Click ");
inline const QString Form1_PushButton2_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton2_Click ");
inline const QString Form1_PushButton3_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton3_Click ");
inline const QString Form1_PushButton4_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton4_Click ");
inline const QString Form1_PushButton5_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton5_Click ");
inline const QString Form1_PushButton6_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton6_Click ");
inline const QString Form1_PushButton7_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton7_Click ");
inline const QString Form1_PushButton8_Click =
    QStringLiteral("in Pelmora2021/08/31.Form1.PushButton8_Click ");
inline const QString Form2_Form_Load = QStringLiteral("in Pelmora2021/08/31.Form2.Form_Load ");
inline const QString Form2_PushButton1_Click =
    QStringLiteral("in Pelmora2021/08/31.Form2.PushButton1_Click ");
inline const QString Powerpoint_SaveAllSlidesAsOneImage =
    QStringLiteral("in Pelmora2021/08/31.Powerpoint.SaveAllSlidesAsOneImage ");
inline const QString Powerpoint_SaveXSlideAsImage =
    QStringLiteral("in Pelmora2021/08/31.Powerpoint.SaveXSlideAsImage ");
inline const QString Powerpoint_SaveEachSlideAsImage =
    QStringLiteral("in Pelmora2021/08/31.Powerpoint.SaveEachSlideAsImage ");
inline const QString Powerpoint_CombineImages =
    QStringLiteral("in Pelmora2021/08/31.Powerpoint.CombineImages ");
// Tags are passed by value into Procedure, which keeps its own copy of the text.
inline const QString AddFolder_GetSubDirectories2016 =
    QStringLiteral("in Varnetta2021/08/31.AddFolder.GetSubDirectories2016 ");

}  // namespace slidevane::tags
