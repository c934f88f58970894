#include "platform/qt/internal/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <map>

#include "platform/qt/internal/convert.h"

namespace rt::qt {
namespace {

constexpr const char* kImpact = "Impact";

// Whether "Impact" itself is installed; when it is not, its substitute is made bold.
bool impactInstalled() {
    static const bool installed = [] {
        installFontSubstitutes();
        return QFontInfo(QFont(QString::fromLatin1(kImpact))).family() == QLatin1String(kImpact);
    }();
    return installed;
}

}  // namespace

void installFontSubstitutes() {
    static const bool done = [] {
        QFont::insertSubstitutions(
            QString::fromLatin1(kImpact),
            {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow"),
             QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}

QString installedFamily(const QString& face) {
    static std::map<QString, QString> families;
    if (const auto known = families.find(face); known != families.end()) return known->second;
    // The machine's own families, not its aliases: resolving an alias asks the font
    // configuration for a match.
    const QStringList machine = QFontDatabase::families();
    const auto has = [&machine](const QString& f) { return machine.contains(f, Qt::CaseInsensitive); };
    QString family = face;
    if (!has(face)) {
        const QStringList substitutes = QFont::substitutes(face);
        const auto installed = std::find_if(substitutes.begin(), substitutes.end(), has);
        if (installed != substitutes.end()) family = *installed;
    }
    return families.emplace(face, family).first->second;
}

QFont pageFont(std::string_view face, int points, bool bold, bool italic) {
    const QString family = toQString(face);
    QFont font(family);
    font.setPixelSize(std::max(1, (points * 1000 + 36) / 72));
    // Unhinted, so that a text measures the same on the screen, the printer and in a PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold(bold || (family.compare(QLatin1String(kImpact), Qt::CaseInsensitive) == 0 &&
                          !impactInstalled()));
    font.setItalic(italic);
    return font;
}

}  // namespace rt::qt
