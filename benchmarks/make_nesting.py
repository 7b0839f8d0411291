#!/usr/bin/env python3
"""Writes a deeply nested assembly to standard output.

usage: make_nesting.py LEVELS USES [mapped|related|distinct|turned|shell]

A chain of LEVELS sub-assemblies, each placing the next USES times, down to one cube.
"make_nesting.py 10000 1" is a chain of ten thousand; "make_nesting.py 40 2" shares each level.
With "mapped", each level holds mapped items of the next one's shape instead of products; with
"related", one product has a chain of LEVELS representations, each related to the next; with
"distinct", the deepest level places USES cubes that are each a product of its own; with "turned",
the uses of each level are turned by one radian about z and about x in turn, so that the turns
multiply from level to level; with "shell", the part is a cube of side USES whose every side is
split into USES x USES faces of 1 mm, all in one closed shell ("make_nesting.py 0 80 shell" has
38,400 faces), and each level places the next once.
"""
import itertools
import math
import sys

EMPTY = "''"  # an empty string, for f-strings nested in f-strings

HEADER = """ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('nesting.stp','2026-01-01T00:00:00',(''),(''),'','','');
FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));
ENDSEC;
DATA;"""


def main(levels, uses, style):
    numbers = itertools.count(1)

    def add(instance):
        number = next(numbers)
        print(f"#{number}={instance};")
        return f"#{number}"

    print(HEADER)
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
    z = add("DIRECTION('',(0.,0.,1.))")
    x = add("DIRECTION('',(1.,0.,0.))")

    def frame(dx, dy, turn=None):
        point = add(f"CARTESIAN_POINT('',({dx}.,{dy}.,0.))")
        if turn is None:
            return add(f"AXIS2_PLACEMENT_3D('',{point},{z},{x})")
        c, s = math.cos(1), math.sin(1)
        axis, reference = [((0, 0, 1), (c, s, 0)), ((0, -s, c), (1, 0, 0))][turn % 2]
        turned_z = add("DIRECTION('',({!r},{!r},{!r}))".format(*map(float, axis)))
        turned_x = add("DIRECTION('',({!r},{!r},{!r}))".format(*map(float, reference)))
        return add(f"AXIS2_PLACEMENT_3D('',{point},{turned_z},{turned_x})")

    def product(name, items, kind="SHAPE_REPRESENTATION"):
        made = add(f"PRODUCT('{name}','{name}','',({product_context}))")
        formation = add(f"PRODUCT_DEFINITION_FORMATION('','',{made})")
        definition = add(f"PRODUCT_DEFINITION('design','',{formation},{definition_context})")
        shape = add(f"PRODUCT_DEFINITION_SHAPE('','',{definition})")
        origin = frame(0, 0)
        representation = add(f"{kind}('{name}',({','.join([origin] + items)}),"
                             f"{context})")
        add(f"SHAPE_DEFINITION_REPRESENTATION({shape},{representation})")
        return definition, representation, origin

    def place(parent, child, name, dx, turn=None):
        usage = add(f"NEXT_ASSEMBLY_USAGE_OCCURRENCE('{name}','{name}','',{parent[0]},"
                    f"{child[0]},$)")
        shape = add(f"PRODUCT_DEFINITION_SHAPE('','',{usage})")
        move = add(f"ITEM_DEFINED_TRANSFORMATION('','',{child[2]},{frame(dx, 0, turn)})")
        relation = add(f"(REPRESENTATION_RELATIONSHIP('','',{child[1]},{parent[1]})"
                       f"REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION({move})"
                       "SHAPE_REPRESENTATION_RELATIONSHIP())")
        add(f"CONTEXT_DEPENDENT_SHAPE_REPRESENTATION({relation},{shape})")

    def mapping(child, dx):
        shape = add(f"REPRESENTATION_MAP({child[2]},{child[1]})")
        return add(f"MAPPED_ITEM('',{shape},{frame(dx, 0)})")

    if style == "related":
        origin = frame(0, 0)
        shape = add(f"ADVANCED_BREP_SHAPE_REPRESENTATION('cube',({origin},{cube(add)}),"
                    f"{context})")
        for level in range(levels, 0, -1):
            parent = add(f"SHAPE_REPRESENTATION('level{level}',({frame(0, 0)}),{context})")
            add(f"SHAPE_REPRESENTATION_RELATIONSHIP('','',{shape},{parent})")
            shape = parent
        top = product("top", [])
        add(f"SHAPE_REPRESENTATION_RELATIONSHIP('','',{shape},{top[1]})")
        print("ENDSEC;\nEND-ISO-10303-21;")
        return

    if style == "distinct":
        child = product(f"level{levels}", [])
        for use in range(uses):
            part = product(f"cube{use}", [cube(add)], "ADVANCED_BREP_SHAPE_REPRESENTATION")
            place(child, part, f"cube{use}.1", 20 * use)
        levels -= 1
    elif style == "shell":
        child = product("cube", [cube(add, uses, uses)], "ADVANCED_BREP_SHAPE_REPRESENTATION")
        uses = 1
    else:
        child = product("cube", [cube(add)], "ADVANCED_BREP_SHAPE_REPRESENTATION")
    for level in range(levels, 0, -1):
        if style == "mapped":
            child = product(f"level{level}", [mapping(child, 20 * use) for use in range(uses)])
            continue
        parent = product(f"level{level}", [])
        for use in range(uses):
            place(parent, child, f"level{level}.{use}", 20 * use,
                  use if style == "turned" else None)
        child = parent
    print("ENDSEC;\nEND-ISO-10303-21;")


def cube(add, side=10.0, split=1):
    """A manifold solid of planar faces, from the origin to (side, side, side); each side of the
    cube is split into split x split faces."""
    points, directions, vertices, edges = {}, {}, {}, {}

    def point(xyz):
        if xyz not in points:
            points[xyz] = add("CARTESIAN_POINT('',({},{},{}))".format(*map(float, xyz)))
        return points[xyz]

    def direction(xyz):
        if xyz not in directions:
            directions[xyz] = add("DIRECTION('',({},{},{}))".format(*map(float, xyz)))
        return directions[xyz]

    def vertex(xyz):
        if xyz not in vertices:
            vertices[xyz] = add(f"VERTEX_POINT('',{point(xyz)})")
        return vertices[xyz]

    def edge(a, b):
        if (b, a) in edges:
            return f"ORIENTED_EDGE('',*,*,{edges[(b, a)]},.F.)"
        length = math.dist(a, b)
        along = direction(tuple((q - p) / length for p, q in zip(a, b)))
        line = add(f"LINE('',{point(a)},{add(f'VECTOR({EMPTY},{along},{float(length)})')})")
        edges[(a, b)] = add(f"EDGE_CURVE('',{vertex(a)},{vertex(b)},{line},.T.)")
        return f"ORIENTED_EDGE('',*,*,{edges[(a, b)]},.T.)"

    # Each face's corners run anticlockwise seen from outside; the normal points outwards.
    made = []
    step = side / split
    for axis in range(3):
        u_axis, v_axis = (axis + 1) % 3, (axis + 2) % 3
        for level, sign in ((0.0, -1), (side, 1)):
            normal = tuple(float(sign if i == axis else 0) for i in range(3))
            for u, v in itertools.product(range(split), repeat=2):
                def at(a, b):
                    xyz = [0.0, 0.0, 0.0]
                    xyz[axis], xyz[u_axis], xyz[v_axis] = level, a * step, b * step
                    return tuple(xyz)
                corners = [at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v + 1)]
                loop = corners if sign > 0 else corners[::-1]
                oriented = ",".join(add(edge(a, b)) for a, b in zip(loop, loop[1:] + loop[:1]))
                bound = add(f"FACE_OUTER_BOUND('',{add(f'EDGE_LOOP({EMPTY},({oriented}))')},.T.)")
                reference = direction(tuple((q - p) / step for p, q in zip(loop[0], loop[1])))
                placement = add(f"AXIS2_PLACEMENT_3D('',{point(loop[0])},{direction(normal)},"
                                f"{reference})")
                made.append(add(f"ADVANCED_FACE('',({bound}),{add(f'PLANE({EMPTY},{placement})')},"
                                ".T.)"))
    shell = add(f"CLOSED_SHELL('',({','.join(made)}))")
    return add(f"MANIFOLD_SOLID_BREP('cube',{shell})")


if __name__ == "__main__":
    styles = ([], ["mapped"], ["related"], ["distinct"], ["turned"], ["shell"])
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in styles:
        sys.exit(__doc__)
    main(int(sys.argv[1]), int(sys.argv[2]), (sys.argv[3:] or ["products"])[0])
