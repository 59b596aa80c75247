"use client";
import { ArtStepPage } from "@/art";

export default function Page() {
  return <ArtStepPage />;
}
