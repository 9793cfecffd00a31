/*
 * Builds the SQL text of an EXECUTE BLOCK that repeats its body until one pass completes without a
 * deadlock or duplicate-key error. It also rewrites a statement's question marks into the block's
 * named, typed input parameters. blockParams collects those declarations, and each one is itself
 * "name type = ?", so the finished block keeps one placeholder per original "?", in the original
 * order. The declarations joined by commas form conflictRetryingBlock's params argument.
 */
#include "db/Block.h"

namespace wg {

QString conflictRetryingBlock(const QString& params, const QString& returns, const QString& declare,
                              const QString& body) {
    // WAITS always comes first among the outputs, ahead of any further returns.
    QString out = QStringLiteral("execute block (") + params + QStringLiteral(") returns (waits integer");
    if (!returns.isEmpty()) out += QStringLiteral(", ") + returns;
    // waits starts at -1 and gains one per pass, so a block that succeeds at once reports 0 and
    // one that lost two passes reports 2. The when handler undoes only the failing pass and leaves
    // done at 0, so the loop runs again. t0 is taken once before the loop, so the 10-second limit
    // counts from the first pass, and past it the bare exception re-raises the caught error.
    out += QStringLiteral(") as\n") + declare +
           QStringLiteral("\ndeclare done smallint = 0;\ndeclare t0 timestamp;\nbegin\n"
                          "  waits = -1;\n"
                          "  t0 = cast('now' as timestamp);\n"
                          "  while (done = 0) do\n"
                          "  begin\n"
                          "    waits = waits + 1;\n") +
           body +
           QStringLiteral("\n    done = 1;\n"
                          "    when gdscode deadlock, gdscode unique_key_violation, gdscode no_dup do\n"
                          "      if (datediff(millisecond from t0 to cast('now' as timestamp)) > 10000) then "
                          "exception;\n"
                          "  end\n"
                          "  suspend;\n"
                          "end");
    return out;
}

QString blockParams(const QString& sql, const fb::Params& values, const QString& prefix,
                    QStringList& declared) {
    QString out;
    size_t n = 0;
    for (const QChar c : sql) {
        if (c != u'?') {
            out += c;
            continue;
        }
        // A placeholder beyond the supplied values gets a null QVariant, which falls through to
        // the varchar type.
        const QVariant& v = n < values.size() ? values[n] : QVariant();
        // Every placeholder is numbered from 1, so with prefix "p" the third "?" becomes :p3.
        const QString name = prefix + QString::number(++n);
        QString type;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
            type = QStringLiteral("bigint");
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            type = QStringLiteral("double precision");
            break;
        case QMetaType::QDate:
            type = QStringLiteral("date");
            break;
        case QMetaType::QDateTime:
            type = QStringLiteral("timestamp");
            break;
        default:
            // Strings and any type not listed above are declared as varchar(250).
            type = QStringLiteral("varchar(250)");
        }
        declared << name + u' ' + type + QStringLiteral(" = ?");
        out += u':' + name;
    }
    return out;
}

} // namespace wg
