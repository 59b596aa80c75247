import { Triangle } from "./shapes";

interface Block {
  style: React.CSSProperties;
  fill: string;
  round?: boolean;
}

const BLOCKS: Block[] = [
  { style: { top: "-10%", right: "-7%", width: 160, height: 224, transform: "rotate(15deg)" }, fill: "#74008E" },
  { style: { top: "-15%", left: "-7%", width: 240, height: 240, transform: "rotate(-50deg)" }, fill: "#D7B900" },
  { style: { top: "-10%", right: "15%", width: 192, height: 192, transform: "rotate(-10deg)" }, fill: "#D7B900" },
  { style: { top: "-15%", left: "21%", width: 240, height: 208, transform: "rotate(15deg)" }, fill: "#C60077" },
  { style: { top: "-25%", left: "42%", width: 320, height: 320 }, fill: "#55B0D4", round: true },
];

/** The still shapes behind every project page. */
export function ProjectBackdrop() {
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-0 top-6 z-0 overflow-hidden group-data-[flat=true]/frame:absolute group-data-[flat=true]/frame:-top-4" aria-hidden>
      <Triangle fill="#1E3A8A" style={{ top: "-7%", left: "12%", transform: "rotate(180deg)" }} />
      {BLOCKS.map(({ style, fill, round }, index) => (
        <div key={index} className={round ? "absolute rounded-full border-[6px] border-black" : "absolute border-[6px] border-black"} style={{ ...style, background: fill }} />
      ))}
      <Triangle fill="#C60077" style={{ top: "-2%", right: "5%", transform: "rotate(170deg)" }} />
    </div>
  );
}
