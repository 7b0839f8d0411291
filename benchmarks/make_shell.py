#!/usr/bin/env python3
"""Writes a part of one large closed shell to standard output.

usage: make_shell.py N

The shell is a cube of side N mm whose every side is split into N x N planar faces of 1 mm:
"make_shell.py 80" has 38,400 faces, all meshed as one shell.
"""
import itertools
import sys

EMPTY = "''"  # an empty string, for f-strings nested in f-strings

HEADER = """ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('shell.stp','2026-01-01T00:00:00',(''),(''),'','','');
FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));
ENDSEC;
DATA;"""


def main(n):
    numbers = itertools.count(1)
    lines = []

    def add(instance):
        label = f"#{next(numbers)}"
        lines.append(f"{label}={instance};")
        return label

    application = add("APPLICATION_CONTEXT('automotive design')")
    add(f"APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2001,"
        f"{application})")
    product_context = add(f"PRODUCT_CONTEXT('',{application},'mechanical')")
    definition_context = add(f"PRODUCT_DEFINITION_CONTEXT('part definition',{application},"
                             "'design')")
    length = add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))")
    angle = add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))")
    solid_angle = add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())")
    uncertainty = add(f"UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),{length},"
                      "'distance_accuracy_value','')")
    context = add(f"(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT"
                  f"(({uncertainty}))GLOBAL_UNIT_ASSIGNED_CONTEXT(({length},{angle},"
                  f"{solid_angle}))REPRESENTATION_CONTEXT('',''))")
    directions, vertices, edges = {}, {}, {}

    def direction(xyz):
        if xyz not in directions:
            directions[xyz] = add("DIRECTION('',({},{},{}))".format(*map(float, xyz)))
        return directions[xyz]

    def point(xyz):
        return add("CARTESIAN_POINT('',({},{},{}))".format(*map(float, xyz)))

    def vertex(xyz):
        if xyz not in vertices:
            vertices[xyz] = add(f"VERTEX_POINT('',{point(xyz)})")
        return vertices[xyz]

    def edge(a, b):
        if (b, a) in edges:
            return add(f"ORIENTED_EDGE('',*,*,{edges[(b, a)]},.F.)")
        along = direction(tuple(q - p for p, q in zip(a, b)))
        line = add(f"LINE('',{point(a)},{add(f'VECTOR({EMPTY},{along},1.)')})")
        edges[(a, b)] = add(f"EDGE_CURVE('',{vertex(a)},{vertex(b)},{line},.T.)")
        return add(f"ORIENTED_EDGE('',*,*,{edges[(a, b)]},.T.)")

    def square(corners, normal):
        """A planar face; its corners run anticlockwise seen from outside."""
        oriented = ",".join(edge(a, b) for a, b in zip(corners, corners[1:] + corners[:1]))
        bound = add(f"FACE_OUTER_BOUND('',{add(f'EDGE_LOOP({EMPTY},({oriented}))')},.T.)")
        reference = direction(tuple(q - p for p, q in zip(corners[0], corners[1])))
        frame = add(f"AXIS2_PLACEMENT_3D('',{point(corners[0])},{direction(normal)},{reference})")
        return add(f"ADVANCED_FACE('',({bound}),{add(f'PLANE({EMPTY},{frame})')},.T.)")

    faces = []
    for axis in range(3):
        u_axis, v_axis = (axis + 1) % 3, (axis + 2) % 3
        for level, sign in ((0, -1), (n, 1)):
            normal = tuple(sign if i == axis else 0 for i in range(3))
            for u, v in itertools.product(range(n), repeat=2):
                def at(a, b):
                    xyz = [0, 0, 0]
                    xyz[axis], xyz[u_axis], xyz[v_axis] = level, a, b
                    return tuple(xyz)
                corners = [at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v + 1)]
                faces.append(square(corners if sign > 0 else corners[::-1], normal))
    shell = add(f"CLOSED_SHELL('',({','.join(faces)}))")
    solid = add(f"MANIFOLD_SOLID_BREP('shell',{shell})")
    product = add(f"PRODUCT('shell','shell','',({product_context}))")
    formation = add(f"PRODUCT_DEFINITION_FORMATION('','',{product})")
    definition = add(f"PRODUCT_DEFINITION('design','',{formation},{definition_context})")
    shape = add(f"PRODUCT_DEFINITION_SHAPE('','',{definition})")
    origin = add(f"AXIS2_PLACEMENT_3D('',{point((0, 0, 0))},{direction((0, 0, 1))},"
                 f"{direction((1, 0, 0))})")
    representation = add(f"ADVANCED_BREP_SHAPE_REPRESENTATION('shell',({origin},{solid}),"
                         f"{context})")
    add(f"SHAPE_DEFINITION_REPRESENTATION({shape},{representation})")
    print(HEADER)
    print("\n".join(lines))
    print("ENDSEC;\nEND-ISO-10303-21;")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(int(sys.argv[1]))
