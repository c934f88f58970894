#include "platform/qt/internal/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QStringList>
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

// The Han characters are drawn as the desktop's language writes them; Hangul and kana are in
// every one of these faces.
QString cjkRegion() {
    const QLocale locale;
    switch (locale.language()) {
        case QLocale::Japanese:
            return QStringLiteral("JP");
        case QLocale::Korean:
            return QStringLiteral("KR");
        case QLocale::Chinese:
            if (locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao)
                return QStringLiteral("HK");
            return locale.script() == QLocale::TraditionalHanScript ||
                           locale.territory() == QLocale::Taiwan
                       ? QStringLiteral("TC")
                       : QStringLiteral("SC");
        default:
            return QStringLiteral("SC");
    }
}

}  // namespace

QFont withFallbacks(QFont font) {
    // Built once per family: every control of every window asks for its font's list.
    static std::map<QString, QStringList> lists;
    const QString family = installedFamily(font.family());
    auto known = lists.find(family);
    if (known == lists.end()) {
        const QString cjk = cjkRegion();
        QStringList families{family};
        // Arabic in the serif faces too is Noto Sans Arabic: a PDF gives back the letters of
        // its ligatures (lam and alef among them), where the Naskh face's come back as nothing.
        if (QFontDatabase::isFixedPitch(family)) {
            families << QStringLiteral("Noto Sans Mono") << QStringLiteral("Noto Sans Arabic")
                     << QStringLiteral("Noto Sans Hebrew")
                     << QStringLiteral("Noto Sans Mono CJK ") + cjk
                     << QStringLiteral("Noto Sans Devanagari") << QStringLiteral("Noto Sans Thai");
        } else if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) &&
                   !family.contains(QLatin1String("Sans"), Qt::CaseInsensitive)) {
            families << QStringLiteral("Noto Serif") << QStringLiteral("Noto Sans Arabic")
                     << QStringLiteral("Noto Serif Hebrew")
                     << QStringLiteral("Noto Serif CJK ") + cjk
                     << QStringLiteral("Noto Serif Devanagari")
                     << QStringLiteral("Noto Serif Thai");
        } else {
            families << QStringLiteral("Noto Sans") << QStringLiteral("Noto Sans Arabic")
                     << QStringLiteral("Noto Sans Hebrew") << QStringLiteral("Noto Sans CJK ") + cjk
                     << QStringLiteral("Noto Sans Devanagari") << QStringLiteral("Noto Sans Thai");
        }
        // Emoji in outlines, before any colour face the machine has: a PDF cannot draw a colour
        // face's pictures, and would show nothing where they stand.
        families << QStringLiteral("Symbola");
        known = lists.emplace(family, std::move(families)).first;
    }
    // The face named first is the one the machine resolved: a name it only stands in for (Arial)
    // would otherwise be passed over for the first fallback that is installed.
    font.setFamilies(known->second);
    return font;
}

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
    // Spelled as the machine spells it (the toolkit keeps substitutes in lower case).
    const auto installed = [&machine](const QString& f) {
        const auto at = std::find_if(machine.begin(), machine.end(), [&f](const QString& m) {
            return m.compare(f, Qt::CaseInsensitive) == 0;
        });
        return at != machine.end() ? *at : QString();
    };
    QString family = installed(face);
    for (const QString& substitute : QFont::substitutes(face)) {
        if (!family.isEmpty()) break;
        family = installed(substitute);
    }
    if (family.isEmpty()) family = QFontInfo(QFont(face)).family();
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
    return withFallbacks(font);
}

}  // namespace rt::qt
