#include "view3d/OutlineFont.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace {

// Largest distance, in em, between a curve and the chords that replace it: well
// below a pixel at the sizes labels are drawn.
constexpr double kFlatness = 0.002;

std::string FreeTypeErrorText(FT_Error error)
{
    if (const char* text = FT_Error_String(error))
        return text;
    return "FreeType error " + std::to_string(error);
}

struct TFlattener {
    double scale = 1;  // font units to em
    std::vector<std::vector<TPoint2f>> contours;
    double x = 0, y = 0;  // current point, em

    void lineTo(double px, double py)
    {
        if (contours.empty())
            contours.emplace_back();
        auto& contour = contours.back();
        const TPoint2f p{static_cast<float>(px), static_cast<float>(py)};
        if (contour.empty() || contour.back() != p)
            contour.push_back(p);
        x = px;
        y = py;
    }
};

double Em(const TFlattener& f, FT_Pos v) { return static_cast<double>(v) * f.scale; }

int MoveTo(const FT_Vector* to, void* user)
{
    auto& f = *static_cast<TFlattener*>(user);
    f.contours.emplace_back();
    f.lineTo(Em(f, to->x), Em(f, to->y));
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto& f = *static_cast<TFlattener*>(user);
    f.lineTo(Em(f, to->x), Em(f, to->y));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& f = *static_cast<TFlattener*>(user);
    const double x0 = f.x, y0 = f.y;
    const double x1 = Em(f, control->x), y1 = Em(f, control->y);
    const double x2 = Em(f, to->x), y2 = Em(f, to->y);
    // A quadratic's chord error over a parameter step h is at most |P0 − 2P1 + P2|·h²/4.
    const double a = std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(a / (4 * kFlatness)))));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        f.lineTo(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
    }
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& f = *static_cast<TFlattener*>(user);
    const double x0 = f.x, y0 = f.y;
    const double x1 = Em(f, c1->x), y1 = Em(f, c1->y);
    const double x2 = Em(f, c2->x), y2 = Em(f, c2->y);
    const double x3 = Em(f, to->x), y3 = Em(f, to->y);
    // |B''| ≤ 6·max(|P0 − 2P1 + P2|, |P1 − 2P2 + P3|); the chord error is at most |B''|·h²/8.
    const double m = std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2), std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(6 * m / (8 * kFlatness)))));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        f.lineTo(s * s * s * x0 + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * x3,
                 s * s * s * y0 + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * y3);
    }
    return 0;
}

// Collects the tessellator's output as plain triangles.
struct TTessOutput {
    std::deque<std::array<GLdouble, 3>> vertices;  // stable addresses for the tessellator
    std::vector<TPoint2f> current;
    std::vector<TPoint2f> triangles;
    bool failed = false;
};

void APIENTRY TessBegin(GLenum, void* data) { static_cast<TTessOutput*>(data)->current.clear(); }
void APIENTRY TessEdgeFlag(GLboolean, void*) {}  // its presence makes the tessellator emit only GL_TRIANGLES
void APIENTRY TessVertex(void* vertex, void* data)
{
    const auto* v = static_cast<const GLdouble*>(vertex);
    static_cast<TTessOutput*>(data)->current.push_back({static_cast<float>(v[0]), static_cast<float>(v[1])});
}
void APIENTRY TessEnd(void* data)
{
    auto& out = *static_cast<TTessOutput*>(data);
    for (std::size_t i = 0; i + 2 < out.current.size(); i += 3) {
        const TPoint2f a = out.current[i], b = out.current[i + 1], c = out.current[i + 2];
        const double area2 =
            static_cast<double>(b[0] - a[0]) * (c[1] - a[1]) - static_cast<double>(c[0] - a[0]) * (b[1] - a[1]);
        if (area2 == 0)
            continue;
        out.triangles.push_back(a);
        if (area2 > 0) {
            out.triangles.push_back(b);
            out.triangles.push_back(c);
        } else {
            out.triangles.push_back(c);
            out.triangles.push_back(b);
        }
    }
    out.current.clear();
}
void APIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** result, void* data)
{
    auto& out = *static_cast<TTessOutput*>(data);
    out.vertices.push_back({coords[0], coords[1], coords[2]});
    *result = out.vertices.back().data();
}
void APIENTRY TessError(GLenum, void* data) { static_cast<TTessOutput*>(data)->failed = true; }

std::vector<TPoint2f> Triangulate(const std::vector<std::vector<TPoint2f>>& contours)
{
    struct TessDeleter {
        void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
    };
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess)
        return {};
    using Callback = void(APIENTRY*)();
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TessBegin));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&TessEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TessVertex));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TessEnd));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessError));
    // Outer contours and holes run in opposite directions; overlapping parts of
    // composite glyphs add up, so "non-zero" fills every glyph correctly.
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess.get(), 0, 0, 1);

    TTessOutput out;
    gluTessBeginPolygon(tess.get(), &out);
    for (const auto& contour : contours) {
        if (contour.size() < 3)
            continue;
        gluTessBeginContour(tess.get());
        for (const TPoint2f& p : contour) {
            out.vertices.push_back({p[0], p[1], 0});
            gluTessVertex(tess.get(), out.vertices.back().data(), out.vertices.back().data());
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    if (out.failed)
        return {};
    return std::move(out.triangles);
}

}  // namespace

TFontFile ResolveFontFile(const std::string& family)
{
    if (!FcInit())
        throw EOutlineFont("The font configuration could not be loaded.");
    struct PatternDeleter {
        void operator()(FcPattern* p) const { FcPatternDestroy(p); }
    };
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())));
    if (!pattern)
        throw EOutlineFont("The font name \"" + family + "\" could not be read.");
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch || !path)
        throw EOutlineFont("No font was found for \"" + family + "\".");
    TFontFile file;
    file.Path = reinterpret_cast<const char*>(path);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch)
        file.Index = index;
    return file;
}

TOutlineFont LoadOutlineFont(const TFontFile& file)
{
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library))
        throw EOutlineFont("The font library could not be started: " + FreeTypeErrorText(error));
    struct LibraryDeleter {
        void operator()(FT_Library l) const { FT_Done_FreeType(l); }
    };
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> libraryOwner(library);

    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Face(library, file.Path.c_str(), file.Index, &face))
        throw EOutlineFont("The font " + file.Path + " could not be read: " + FreeTypeErrorText(error));
    struct FaceDeleter {
        void operator()(FT_Face f) const { FT_Done_Face(f); }
    };
    std::unique_ptr<FT_FaceRec_, FaceDeleter> faceOwner(face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        throw EOutlineFont("The font " + file.Path + " has no glyph outlines.");
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        throw EOutlineFont("The font " + file.Path + " has no Unicode character map.");

    TOutlineFont font;
    const double scale = 1.0 / face->units_per_EM;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &MoveTo;
    funcs.line_to = &LineTo;
    funcs.conic_to = &ConicTo;
    funcs.cubic_to = &CubicTo;

    for (int code = 0; code < kOutlineGlyphCount; ++code) {
        // Single-byte text is Latin-1, whose codes are the first 256 code points.
        if (const FT_Error error = FT_Load_Char(face, static_cast<FT_ULong>(code),
                                                FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
            throw EOutlineFont("The font " + file.Path + " could not be read: " + FreeTypeErrorText(error));
        const FT_GlyphSlot slot = face->glyph;
        TGlyphMetricsFloat& metrics = font.Metrics[code];
        metrics.CellIncX = static_cast<float>(slot->metrics.horiAdvance * scale);
        metrics.CellIncY = 0;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
            continue;

        TFlattener flattener;
        flattener.scale = scale;
        if (FT_Outline_Decompose(&slot->outline, &funcs, &flattener) != 0)
            throw EOutlineFont("The font " + file.Path + " has a damaged outline.");
        TGlyphOutline& glyph = font.Glyphs[code];
        for (auto& contour : flattener.contours) {
            if (contour.size() > 1 && contour.front() == contour.back())
                contour.pop_back();
            if (contour.size() >= 3)
                glyph.Contours.push_back(std::move(contour));
        }
        glyph.FillSide = FT_Outline_Get_Orientation(&slot->outline) == FT_ORIENTATION_POSTSCRIPT ? -1 : 1;
        glyph.Triangles = Triangulate(glyph.Contours);

        float minX = std::numeric_limits<float>::max(), minY = minX;
        float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
        for (const auto& contour : glyph.Contours)
            for (const TPoint2f& p : contour) {
                minX = std::min(minX, p[0]);
                maxX = std::max(maxX, p[0]);
                minY = std::min(minY, p[1]);
                maxY = std::max(maxY, p[1]);
            }
        if (!glyph.Contours.empty()) {
            metrics.BlackBoxX = maxX - minX;
            metrics.BlackBoxY = maxY - minY;
            metrics.GlyphOriginX = minX;
            metrics.GlyphOriginY = maxY;
        }
    }
    return font;
}

void CompileOutlineFont(const TOutlineFont& font, unsigned int listBase, float extrusion)
{
    const float back = -extrusion;
    for (int code = 0; code < kOutlineGlyphCount; ++code) {
        const TGlyphOutline& glyph = font.Glyphs[code];
        glNewList(listBase + code, GL_COMPILE);
        if (!glyph.Triangles.empty()) {
            glBegin(GL_TRIANGLES);
            glNormal3f(0, 0, 1);
            for (const TPoint2f& p : glyph.Triangles)
                glVertex3f(p[0], p[1], 0);
            // The back face seen from −z: the same triangles in reverse order.
            glNormal3f(0, 0, -1);
            for (auto p = glyph.Triangles.rbegin(); p != glyph.Triangles.rend(); ++p)
                glVertex3f((*p)[0], (*p)[1], back);
            glEnd();
        }
        if (!glyph.Contours.empty()) {
            glBegin(GL_QUADS);
            for (const auto& contour : glyph.Contours) {
                for (std::size_t i = 0; i < contour.size(); ++i) {
                    const TPoint2f& p = contour[i];
                    const TPoint2f& q = contour[(i + 1) % contour.size()];
                    const float dx = q[0] - p[0], dy = q[1] - p[1];
                    const float length = std::hypot(dx, dy);
                    if (length == 0)
                        continue;
                    // The wall faces away from the filled side of the edge.
                    const float nx = -dy / length * glyph.FillSide, ny = dx / length * glyph.FillSide;
                    glNormal3f(nx, ny, 0);
                    glVertex3f(p[0], p[1], 0);
                    glVertex3f(p[0], p[1], back);
                    glVertex3f(q[0], q[1], back);
                    glVertex3f(q[0], q[1], 0);
                }
            }
            glEnd();
        }
        glTranslated(font.Metrics[code].CellIncX, font.Metrics[code].CellIncY, 0);
        glEndList();
    }
}
