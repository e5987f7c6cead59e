/*
 * Defines the shared glRecorder and the four GL entry points it stands in for. Each entry point
 * raises its own counter and, only while keepCalls is set, appends a GlCall with its argument.
 */
#include "GlRecorder.h"

#include <GL/gl.h>

GlRecorder glRecorder;

void GlRecorder::clear() {
    begins = ends = normals = vertices = 0;
    calls.clear();
}

void GLAPIENTRY glBegin(GLenum mode) {
    ++glRecorder.begins;
    if (glRecorder.keepCalls) glRecorder.calls.push_back({GlCall::Begin, mode, {0, 0, 0}});
}

void GLAPIENTRY glEnd() {
    ++glRecorder.ends;
    if (!glRecorder.keepCalls) return;
    std::vector<GlCall>& calls = glRecorder.calls;
    // With dropEmptyPairs, a glEnd that directly follows a glBegin removes that Begin instead of
    // appending End. Both counters still rose.
    if (glRecorder.dropEmptyPairs && !calls.empty() && calls.back().kind == GlCall::Begin) {
        calls.pop_back();
        return;
    }
    calls.push_back({GlCall::End, 0, {0, 0, 0}});
}

void GLAPIENTRY glNormal3fv(const GLfloat* v) {
    ++glRecorder.normals;
    if (glRecorder.keepCalls) glRecorder.calls.push_back({GlCall::Normal, 0, {v[0], v[1], v[2]}});
}

void GLAPIENTRY glVertex3fv(const GLfloat* v) {
    ++glRecorder.vertices;
    if (glRecorder.keepCalls) glRecorder.calls.push_back({GlCall::Vertex, 0, {v[0], v[1], v[2]}});
}
