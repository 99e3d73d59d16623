#include "BevelledLetter.h"

#include "graphics/gles/cp_3d.h"

void BevelledLetter::Free()
{
    letter.Free();
    highlight.Free();
    shadow.Free();
    highlighted = false;
    SetHighlightColor(1, 1, 1);
}

void BevelledLetter::SetHighlightColor(double r, double g, double b)
{
    highlightRed = r;
    highlightGreen = g;
    highlightBlue = b;
}

bool BevelledLetter::Draw(double x, double y, double angle, double xScale, double yScale, double r, double g,
                          double b, double alpha) const
{
    cp_3d_setBlendMode(1);
    const bool drawn = letter.Draw(x, y, angle, xScale, yScale, r, g, b, alpha);
    if (highlighted && drawn) {
        cp_3d_setBlendMode(3);
        highlight.Draw(x, y, angle, xScale, yScale, highlightRed, highlightGreen, highlightBlue, alpha);
    }
    return drawn;
}
