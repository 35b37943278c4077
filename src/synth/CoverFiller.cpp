/*
 * Builds the cover of a record: a seat, an organisation name, a contact person and a telephone
 * number. It first picks a seat from the catalogue pool that suits `r.level` and writes the seat's
 * id into the city slot. It then builds the name from the seat's name plus suffixes chosen by
 * level, and fits it to 60 bytes as counted by gbkLength. Every random choice comes from the
 * caller's Rng, which build goes on using after this call. Adding, removing or reordering a draw
 * therefore changes everything generated later for the same record.
 */
#include "CoverFiller.h"

#include "Record.h"
#include "Rng.h"
#include "SurveyCatalogue.h"
#include "SyntheticGenerator.h"

#include <QHash>

namespace tq::synth {

namespace {

// The limit is counted as gbkLength counts, with ASCII as 1 byte and anything else as 2, so a name
// of only Chinese characters holds at most 30 of them.
constexpr int kNameBytes = 60;

// Word pools for g.pick, which draws an index uniformly. Repeating an entry raises its weight, as
// `kinds` below does with 镇.
const char *const kIndustries[] = {"教育",     "卫生",     "农林水利",     "建设", "交通运输",   "机械冶金建材",
                                   "能源化学", "国防邮电", "财贸轻纺烟草", "金融", "科教文卫体", "城建"};
const char *const kPlaceFirst[] = {"东", "西", "南", "北", "新", "大", "小", "前", "后", "石", "龙", "马", "黄", "白",
                                   "青", "金", "高", "长", "杨", "柳", "双", "三", "红", "清", "平", "安", "永", "太"};
const char *const kPlaceSecond[] = {"桥", "河", "山", "庄", "湾", "口", "坪", "沟", "田", "集", "店", "铺",
                                    "营", "寨", "岭", "坝", "塘", "城", "港", "林", "泉", "阳", "兴", "和"};
const char *const kParkKinds[] = {"经济开发区",     "高新技术产业开发区", "工业园区",
                                  "经济技术开发区", "工业集中区",         "产业园区"};
const char *const kTrades[] = {"建筑业",   "餐饮业",       "商贸流通",   "物流",   "家政服务业",
                               "出租汽车", "个体私营经济", "美容美发业", "快递业", "非公有制企业"};
const char *const kOthers[] = {"直属机关工会工作委员会", "教育系统工会委员会", "卫生系统工会委员会", "机关工会联合会",
                               "国有资产系统工会委员会"};
const char *const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱",
                                 "高", "林", "何", "郭", "马", "罗", "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于",
                                 "董", "程", "曹", "袁", "邓", "许", "傅", "沈", "曾", "彭", "吕", "苏", "卢", "蒋",
                                 "蔡", "贾", "丁", "魏", "薛", "叶", "余", "潘", "杜", "戴", "夏", "钟", "汪", "田",
                                 "任", "姜", "范", "方", "石", "姚", "谭", "廖", "邹", "熊", "金", "陆", "郝", "孔"};
const char *const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
                              "涛", "明", "超", "秀", "霞", "平", "刚", "桂", "英", "华", "玉", "萍", "红", "建",
                              "国", "立", "志", "海", "燕", "文", "辉", "鹏", "宇", "晓", "雪", "丹", "林", "云",
                              "峰", "斌", "波", "宁", "慧", "颖", "玲", "婷", "浩", "凯", "亮", "俊", "新", "春"};

// Area code of the provincial capital, by province part of the division code.
QString areaCode(int code1)
{
    // Keyed by the first part of the division code. An unknown key falls back to "010"; for
    // example, code1 32 gives "025".
    static const QHash<int, const char *> codes = {
        {11, "010"},  {12, "022"},  {13, "0311"}, {14, "0351"}, {15, "0471"}, {21, "024"},  {22, "0431"}, {23, "0451"},
        {31, "021"},  {32, "025"},  {33, "0571"}, {34, "0551"}, {35, "0591"}, {36, "0791"}, {37, "0531"}, {41, "0371"},
        {42, "027"},  {43, "0731"}, {44, "020"},  {45, "0771"}, {46, "0898"}, {50, "023"},  {51, "028"},  {52, "0851"},
        {53, "0871"}, {54, "0891"}, {61, "029"},  {62, "0931"}, {63, "0971"}, {64, "0951"}, {65, "0991"}};
    return QLatin1StringView(codes.value(code1, "010"));
}

// Returns n independent decimal digits, so leading zeros are allowed and n = 0 gives an empty
// string.
QString digits(Rng &g, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + int(g.range(0, 9)));
    return s;
}

// The tables hold UTF-8 literals, so each piece must be decoded as UTF-8 before it is joined to a
// QString.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

void fillCover(const SurveyCatalogue &catalogue, Record &r, Rng &g)
{
    // Levels 1 and 4 draw provinces, and levels 2 and 5 draw prefectures. Level 8 draws parks half
    // the time, but that coin is flipped only when parks exist. Every other level draws counties.
    const int level = r.level;
    const std::vector<City> *pool = &catalogue.counties();
    if (level == 1 || level == 4)
        pool = &catalogue.provinces();
    else if (level == 2 || level == 5)
        pool = &catalogue.prefectures();
    else if (level == 8 && !catalogue.parks().empty() && g.chance(0.5))
        pool = &catalogue.parks();
    // A code table without the wanted kind of row still yields a seat.
    for (const std::vector<City> *fallback : {&catalogue.prefectures(), &catalogue.provinces(), &catalogue.counties()})
        if (pool->empty())
            pool = fallback;
    // The fallback loop keeps the first non-empty pool in the order prefectures, provinces,
    // counties. The catalogue refuses to load with all three empty, so the index range here is
    // never empty.
    const City &c = (*pool)[std::size_t(g.range(0, qint64(pool->size()) - 1))];
    r.v[SlotCity] = c.id;

    // Counties with short or common names are usually written with their city.
    const bool prefixed = !c.parent.isEmpty() && (c.name.size() <= 2 || g.chance(0.25));
    // This only joins the two names. Whether to join them was settled above: never without a
    // parent, always for names of two characters or fewer, and one time in four otherwise.
    auto local = [&](bool withParent) { return withParent ? c.parent + c.name : c.name; };
    // Each call makes fresh picks, so the retry below may get different suffixes as well as
    // dropping the parent. Levels 1, 2, 4 and 5 ignore `withParent`. Level 0, level 10 and any
    // unknown level take the default branch.
    auto nameFor = [&](bool withParent) {
        switch (level) {
        case 1:
        case 2:
            return c.name + u8("总工会");
        case 3:
            return local(withParent) + u8("总工会");
        case 4:
        case 5:
            return c.name + u8(g.pick(kIndustries)) + u8("工会");
        case 6:
            return local(withParent) + u8(g.pick(kIndustries)) + u8("工会");
        case 7: {
            static const char *const kinds[] = {"镇", "镇", "乡", "街道"};
            return local(withParent) + u8(g.pick(kPlaceFirst)) + u8(g.pick(kPlaceSecond)) + u8(g.pick(kinds)) +
                   u8("工会");
        }
        case 8:
            // A park seat already names its park, so it only gets 工会. Any other seat gets a random
            // kind of park in front.
            return c.park ? local(withParent) + u8("工会") : local(withParent) + u8(g.pick(kParkKinds)) + u8("工会");
        case 9:
            if (g.chance(0.5))
                return local(withParent) + u8(g.pick(kTrades)) + u8("行业工会联合会");
            return local(withParent) + u8(g.pick(kPlaceFirst)) + u8(g.pick(kPlaceSecond)) + u8("区域工会联合会");
        default:
            return local(withParent) + u8(g.pick(kOthers));
        }
    };
    r.name = nameFor(prefixed);
    // If the name is too long, it is rebuilt without the parent. If it still does not fit,
    // characters are cut from the end. For example, 31 Chinese characters make 62 bytes, and one
    // chop brings the name to 60.
    if (gbkLength(r.name) > kNameBytes)
        r.name = nameFor(false);
    while (gbkLength(r.name) > kNameBytes)
        r.name.chop(1);

    // The name is a surname plus one given character, or two given characters with chance 0.6.
    r.person = u8(g.pick(kSurnames)) + u8(g.pick(kGiven));
    if (g.chance(0.6))
        r.person += u8(g.pick(kGiven));
    // With chance 0.15 the number is a mobile: a 2-digit prefix plus 9 digits, 11 digits in all.
    // Otherwise it is the province's area code, a dash, and an 8-digit number starting with 5 to
    // 8.
    if (g.chance(0.15)) {
        static const char *const mobile[] = {"13", "15", "18"};
        r.phone = QLatin1StringView(g.pick(mobile)) + digits(g, 9);
    } else {
        r.phone = areaCode(c.code1) + u'-' + QChar(u'0' + int(g.range(5, 8))) + digits(g, 7);
    }
}

} // namespace tq::synth
