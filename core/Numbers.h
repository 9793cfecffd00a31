#pragma once
// Numbers read leniently from what operators type and devices send, rounding and formatting.
#include <QString>
#include <stdexcept>

namespace wg {

// Raised when a text that must be an integer is not one; what() names the text.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Trims; empty gives `dflt`. Takes the leading run of digits, ",", "-" and "." (a "-" that is not
// first is dropped) and reads it with "," and then, when that gives 0, with "." as the point.
// An unreadable text gives 0.
double StrToNum(const QString& text, double dflt);
// As StrToNum, but other characters are skipped instead of ending the scan.
double StrToNumAll(const QString& text, double dflt);
// The integer formed by the leading digits and minus signs of the trimmed text; 0 when there are
// none. Throws ConversionError when that leading part is not a valid 32-bit integer.
int LeadInt(const QString& text);
// All decimal digits of the text read as one integer; 0 when none or when it does not fit.
int DigitsInt(const QString& text);
// x rounded to n decimals, half away from zero (with the 0.00001 nudge of the trade program).
double RoundTo(int n, double x);
// |x| with n decimals, digits grouped by three with blanks, "." as the point, "-" for negative x.
QString FormatGrouped(int n, double x);
// x with n decimals and "." as the point ("0." followed by n zeros).
QString FormatFixed(int n, double x);

} // namespace wg
